#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/CNativeWindow.h"
#include "Platform/CXcbDisplay.h"
#include "Platform/CXcbPresenter.h"

namespace orv::plat {

// A native window on the X server, made on the display's one connection.
// The embedded kind is a child at (0, 0) of the host's window (border 0,
// background None, bit gravity NorthWest, the root's depth and visual) and
// watches the host's top-level for structure and focus changes; the
// top-level kinds are children of the root: popups and helpers
// override-redirect with WM_HINTS input false, modal dialogs and utility
// windows managed, transient for their opener's top-level, undecorated,
// with WM_NAME and WM_DELETE_WINDOW. It reads its own events from the
// display's listener calls; X errors about its windows are reported once
// per kind; a run of Expose events is told as one area. A DestroyNotify it
// did not cause and a lost connection are its
// end (onDestroyed once).
class CNativeWindowXcb final : public CNativeWindow, private CXcbDisplay::IListener {
public:
  ~CNativeWindowXcb() override;

  // The two kinds of creation; null with the reason in error (also
  // reported) when the window cannot be made.
  static std::unique_ptr<CNativeWindow> createEmbedded(CXcbDisplay& display, uint64_t parentId,
                                                       const CDisplay::CFrame& frame, INativeWindowSink* sink,
                                                       std::string& error);
  static std::unique_ptr<CNativeWindow> createTopLevel(CXcbDisplay& display, const CDisplay::CWindowParams& params,
                                                       INativeWindowSink* sink, std::string& error);
  // Whether the connection's root visual is one the presentation writes:
  // TrueColor, 8-bit R, G, B in 32-bit pixels, either byte order.
  static bool isSupportedVisual(const xcb_screen_t& screen) noexcept;

  uint64_t nativeId() const noexcept override { return mWindow; }
  uint64_t topLevelId() const noexcept override { return isEmbedded() ? mHostTopLevel : mWindow; }
  bool setFrame(const CDisplay::CFrame& frame) override;
  void map() override;
  void raise() override;
  void unmap() override;
  void minimise() override;
  bool actualPosition(double& x, double& y) override;
  void takeFocus() override;
  void releaseFocus() override;
  // Through the window's CXcbPresenter (MIT-SHM when the server offers
  // it); a picture of twice the window's pixel size is halved.
  bool present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, const CPixelRect& area) override;
  // The put requests of every present so far.
  int64_t putCount() const noexcept { return mPresenter != nullptr ? mPresenter->requestCount() : 0; }
  // Null when the window's pixels cannot be written.
  CXcbPresenter* presenter() const noexcept { return mPresenter.get(); }

  uint64_t transientFor() const noexcept { return mTransientFor; }

private:
  CNativeWindowXcb(CXcbDisplay& display, EKind kind, uint64_t parentId, const CDisplay::CFrame& frame,
                   INativeWindowSink* sink);

  // Makes the X window; false with the reason in error.
  bool createEmbeddedWindow(std::string& error);
  bool createTopLevelWindow(const CDisplay::CWindowParams& params, std::string& error);
  bool createWindow(xcb_window_t parent, int16_t x, int16_t y, const char* what, std::string& error);
  void setTopLevelProperties(const CDisplay::CWindowParams& params);
  // The connection while it is the one the window was made on; else null.
  xcb_connection_t* live() const noexcept;
  void configure(bool position);

  void onXEvent(const xcb_generic_event_t& event) override;
  void onBackingFactorChanged(double factor) override;
  void onConnectionLost() override;
  void pixelSizeChanged() override;
  void onError(const xcb_generic_error_t& error);
  void onButton(const xcb_button_press_event_t& event, bool press);

  CXcbDisplay& mDisplay;
  xcb_connection_t* mConnection = nullptr;
  int32_t mGeneration = 0;
  xcb_window_t mWindow = 0;
  xcb_window_t mHostTopLevel = 0;
  xcb_colormap_t mColormap = 0;
  xcb_atom_t mProtocols = 0;
  xcb_atom_t mDeleteWindow = 0;
  uint64_t mTransientFor = 0;
  std::unique_ptr<CXcbPresenter> mPresenter;
  // The union of the Expose run so far, in pixels (empty: none).
  int32_t mExposeLeft = 0;
  int32_t mExposeTop = 0;
  int32_t mExposeRight = 0;
  int32_t mExposeBottom = 0;
};

} // namespace orv::plat
