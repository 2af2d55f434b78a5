#pragma once

#include <cstdint>
#include <string>

#include "Platform/CDisplay.h"
#include "Platform/CKeyInput.h"
#include "Platform/CMouseInput.h"

namespace orv::plat {

class INativeWindowSink;

// One window of the interface on its display: the editor's child in the
// host's window or a top-level window of one of the kinds. Made by the
// current display (CDisplay::createEmbeddedWindow, createTopLevelWindow);
// destroying the object destroys the native window without telling the
// sink. Frames are points (X pixels / backing factor, top-left origin); the
// pixel size is the frame's size times the factor, rounded half away from
// zero. The sink hears of input, exposure, the window's end, close requests
// and scale changes until detachSink. Main thread only.
class CNativeWindow {
public:
  using EKind = CDisplay::EWindowKind;

  // Pixels of the window, for presentation.
  struct CPixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  virtual ~CNativeWindow();
  CNativeWindow(const CNativeWindow&) = delete;
  CNativeWindow& operator=(const CNativeWindow&) = delete;

  // A frame a window takes: a size of 0 or more, each field within a
  // million points.
  static bool isValidFrame(const CDisplay::CFrame& frame) noexcept;
  // The checks every backend makes before it creates a window: false with
  // the reason in error for a frame that is not valid and, for a top-level
  // window, for the embedded kind.
  static bool checkFrame(const CDisplay::CFrame& frame, std::string& error);
  static bool checkTopLevel(const CDisplay::CWindowParams& params, std::string& error);

  EKind kind() const noexcept { return mKind; }
  bool isEmbedded() const noexcept { return mKind == EKind::Embedded; }
  // Popups and helpers: the window manager does not manage them.
  bool isOverrideRedirect() const noexcept { return mKind == EKind::Popup || mKind == EKind::Helper; }
  // The backend's id of the window (the X window id).
  virtual uint64_t nativeId() const noexcept = 0;
  // The host's window of an embedded window; 0 for top-level ones.
  uint64_t parentId() const noexcept { return mParentId; }
  // The top-level the window belongs to: the host's top-level window for an
  // embedded one, its own id for a top-level one. Own windows opened from
  // this one are transient for it.
  virtual uint64_t topLevelId() const noexcept = 0;

  // The frame last set: screen points for a top-level window (where it was
  // asked to be; actualPosition tells where it is), (0, 0) and the size for
  // an embedded one.
  const CDisplay::CFrame& frame() const noexcept { return mFrame; }
  // Moves and resizes the window (an embedded one only resizes, staying at
  // (0, 0)). False when the backend refused it; the frame is then kept.
  virtual bool setFrame(const CDisplay::CFrame& frame) = 0;
  // setFrame at the same position.
  bool setSize(double width, double height);
  int32_t pixelWidth() const noexcept;
  int32_t pixelHeight() const noexcept;
  // Points to pixels, rounded half away from zero.
  int32_t toPixels(double points) const noexcept;
  // Device pixels per point of the window's display.
  double backingFactor() const noexcept { return mBackingFactor; }

  // Shows the window; a popup or helper is also raised above the others.
  virtual void map() = 0;
  // Above every other window of the screen.
  virtual void raise() = 0;
  virtual void unmap() = 0;
  bool isMapped() const noexcept { return mMapped; }
  // Asks the window manager to iconify a managed window; nothing for the
  // other kinds.
  virtual void minimise() = 0;
  // Where the window's top-left corner is now, in screen points, read back
  // from the display. False when it cannot be read (out unchanged).
  virtual bool actualPosition(double& x, double& y) = 0;
  // Takes the keyboard focus of the display for the window, so that its
  // keys arrive; releaseFocus gives it back to the host's window (embedded)
  // or the opener's top-level.
  virtual void takeFocus() = 0;
  virtual void releaseFocus() = 0;
  virtual bool hasFocus() const noexcept { return mFocused; }

  // Shows the area of a picture (rows of R, G, B, X bytes, pitch bytes
  // apart, width x height in all) in the window. A picture of the window's
  // pixel size shows at the same place; one of twice it in each direction
  // (pixel ratio 2 on a display of factor 1) at half its coordinates, each
  // 2 x 2 block as its average. False when the backend cannot present or
  // the area lies outside the picture or the window.
  virtual bool present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                       const CPixelRect& area) = 0;

  // No sink call after this one.
  void detachSink() noexcept { mSink = nullptr; }
  INativeWindowSink* sink() const noexcept { return mSink; }
  // The native window went away on its own (onDestroyed was told).
  bool isDestroyed() const noexcept { return mDestroyed; }

protected:
  CNativeWindow(EKind kind, uint64_t parentId, const CDisplay::CFrame& frame, double backingFactor,
                INativeWindowSink* sink) noexcept;

  // Each of these tells the sink last, so a sink that destroys the window
  // meanwhile leaves nothing to touch.
  // Counts the clicks of a press (clickCount), then tells the sink.
  void deliverMouse(CMouseInput input);
  void deliverKey(const CKeyInput& input);
  void deliverExpose(const CDisplay::CFrame& area);
  // Once: marks the window destroyed and unmapped, then tells the sink.
  void deliverDestroyed();
  void deliverCloseRequest();
  // Stores the factor; when it changed, calls pixelSizeChanged, then tells
  // the sink.
  void deliverScale(double factor);
  // The pixel size follows a new backing factor (the backend's buffers).
  virtual void pixelSizeChanged() {}
  void deliverHostActivation(bool active);

  // A picture of width x height shows halved: it is twice the window's
  // pixel size in each direction.
  bool isHalvedPicture(int32_t width, int32_t height) const noexcept;

  void storeFrame(const CDisplay::CFrame& frame) noexcept { mFrame = frame; }
  void storeMapped(bool mapped) noexcept { mMapped = mapped; }
  void storeFocused(bool focused) noexcept { mFocused = focused; }

private:
  CDisplay::CFrame mFrame;
  INativeWindowSink* mSink = nullptr;
  uint64_t mParentId = 0;
  double mBackingFactor = 1.0;
  // The previous press, for the click count.
  double mPressX = 0.0;
  double mPressY = 0.0;
  uint32_t mPressTime = 0;
  int32_t mClickCount = 0;
  uint8_t mPressButton = 0;
  EKind mKind;
  bool mMapped = false;
  bool mFocused = false;
  bool mDestroyed = false;
};

} // namespace orv::plat
