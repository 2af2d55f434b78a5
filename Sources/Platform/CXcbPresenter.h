#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "Platform/CNativeWindow.h"

namespace orv::plat {

// Shows R, G, B, X pixels in an X window of a TrueColor visual with 8-bit
// red, green and blue in 32-bit pixels (either byte order). The pixels are
// swizzled to the visual's order while they are copied, a 32-bit word at a
// time. With MIT-SHM the copy goes into one shared segment of the window's
// size and each present is one xcb_shm_put_image; a part of the segment is
// written again only once the server is done with the puts that read it
// (waited for at most 100 ms), so the disjoint sectors of one paint go out
// without a wait between them. Without it, xcb_put_image requests cut by rows below the
// maximum request length. Halving (a display of factor 1 showing a picture
// of pixel ratio 2) averages each 2 x 2 block.
//
//   CXcbPresenter presenter(connection, window);
//   if (!presenter.init(screen->root_visual, screen->root_depth, display.hasShm(), error)) ...
//   presenter.present(pixels, pitch, 800, 480, {0, 0, 240, 144}, false);
class CXcbPresenter {
public:
  // Pixels of the picture (source) or of the window (destination).
  using CPixelRect = CNativeWindow::CPixelRect;

  static constexpr int kCompletionWaitMs = 100;

  CXcbPresenter(xcb_connection_t* connection, xcb_window_t window) noexcept
      : mConnection(connection), mWindow(window) {}
  // Waits for a put still running, then frees the segment and the GC.
  ~CXcbPresenter();
  CXcbPresenter(const CXcbPresenter&) = delete;
  CXcbPresenter& operator=(const CXcbPresenter&) = delete;

  // Takes the visual and depth the window was made with and makes the GC;
  // MIT-SHM is used with useShm (give it only when the server offers it:
  // serverHasShm, CXcbDisplay::hasShm). No round trip. False with the
  // reason in error for a visual it cannot show ("Unsupported X visual").
  bool init(xcb_visualid_t visual, uint8_t depth, bool useShm, std::string& error);
  // Asks the server whether it offers MIT-SHM (a round trip).
  static bool serverHasShm(xcb_connection_t* connection);
  // Whether pixels of the visual (of that depth) can be written: TrueColor
  // with 8-bit red, green and blue, red and blue in either byte, depth 24 or
  // 32.
  static bool isSupportedVisual(const xcb_visualtype_t& visual, uint8_t depth) noexcept;
  // The connection has gone (closed by the display): the segment is let go
  // without a request, and nothing is sent any more.
  void dropConnection() noexcept;
  bool usesShm() const noexcept { return mUseShm; }
  // Requests of xcb_put_image are cut below this many bytes (0: the
  // server's maximum request length).
  void setMaxRequestBytes(uint32_t bytes) noexcept { mMaxRequestBytes = bytes; }

  // Shows the area of the picture (rows of R, G, B, X, pitch bytes apart,
  // width x height in all) at the same place of the window, or halved at
  // half its coordinates. False when nothing could be shown (an area
  // outside the picture, a failed segment).
  bool present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, const CPixelRect& area, bool halve);
  // The put requests the last present sent.
  int32_t lastRequestCount() const noexcept { return mLastRequests; }
  // The put requests of every present so far.
  int64_t requestCount() const noexcept { return mRequests; }
  // The waits for the server to finish reading the segment so far.
  int64_t completionWaitCount() const noexcept { return mWaits; }

private:
  // The destination area's R, G, B, X pixels (halved when asked), row by
  // row into out (outPitch bytes apart), swizzled.
  void convert(const uint8_t* pixels, int32_t pitch, const CPixelRect& from, bool halve, uint8_t* out,
               int32_t outPitch) const noexcept;
  bool ensureSegment(int32_t width, int32_t height);
  void releaseSegment() noexcept;
  // Waits for the server to finish with the segment (at most 100 ms).
  void waitForCompletion() noexcept;
  // The area may still be read by the server (or no more areas can be kept).
  bool isPendingArea(const CPixelRect& area) const noexcept;
  bool putShm(const CPixelRect& to, const uint8_t* pixels, int32_t pitch, const CPixelRect& from, bool halve);
  bool putChunked(const CPixelRect& to, const uint8_t* pixels, int32_t pitch, const CPixelRect& from, bool halve);

  xcb_connection_t* mConnection;
  xcb_window_t mWindow;
  xcb_gcontext_t mGc = 0;
  uint8_t mDepth = 24;
  bool mRedLow = false;
  bool mMsbFirst = false;
  bool mUseShm = false;
  uint32_t mMaxRequestBytes = 0;
  // The segment: a window-sized image of mSegmentWidth x mSegmentHeight.
  int mShmId = -1;
  uint8_t* mShm = nullptr;
  uint32_t mShmSeg = 0;
  int32_t mSegmentWidth = 0;
  int32_t mSegmentHeight = 0;
  // The round trip sent after the last put; 0 when none is pending.
  unsigned int mPendingSequence = 0;
  bool mPending = false;
  // The window areas of the puts since the last wait.
  static constexpr int32_t kMaxPendingAreas = 256;
  CPixelRect mPendingAreas[kMaxPendingAreas];
  int32_t mPendingCount = 0;
  int64_t mWaits = 0;
  int32_t mLastRequests = 0;
  int64_t mRequests = 0;
};

} // namespace orv::plat
