#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/CNativeWindow.h"

namespace orv::plat {

class CHeadlessDisplay;

// A native window of the headless display: a B, G, R, X framebuffer of the
// window's pixel size, and a record of what was asked of it. Tests inject
// input (which goes through the same click counting as the X backend's)
// and read the kind, title, stacking, focus and frames back. Its display
// (CHeadlessDisplay) keeps the stacking order and the focus, which an
// unmapped or destroyed window leaves.
class CNativeWindowHeadless final : public CNativeWindow {
public:
  CNativeWindowHeadless(CHeadlessDisplay& display, EKind kind, uint64_t id, uint64_t parentId,
                        const CDisplay::CWindowParams& params, INativeWindowSink* sink);
  ~CNativeWindowHeadless() override;

  uint64_t nativeId() const noexcept override { return mId; }
  uint64_t topLevelId() const noexcept override { return isEmbedded() ? mHostTopLevel : mId; }
  bool setFrame(const CDisplay::CFrame& frame) override;
  void map() override;
  void raise() override;
  void unmap() override;
  void minimise() override { ++mMinimises; }
  // The frame's position, or where the test moved the window; false once
  // destroyed or while the test fails the reads.
  bool actualPosition(double& x, double& y) override;
  void takeFocus() override;
  void releaseFocus() override;
  bool hasFocus() const noexcept override;
  // Copies the area into the framebuffer, R, G, B, X to B, G, R, X (halved
  // as the X backend halves).
  bool present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, const CPixelRect& area) override;

  const std::string& title() const noexcept { return mTitle; }
  uint64_t transientFor() const noexcept { return mTransientFor; }
  // B, G, R, X rows of pixelWidth() x 4 bytes, resized (cleared) with the
  // pixel size.
  const std::vector<uint8_t>& framebuffer() const noexcept { return mFramebuffer; }
  int32_t raises() const noexcept { return mRaises; }
  int32_t minimises() const noexcept { return mMinimises; }
  int32_t presents() const noexcept { return mPresents; }
  // Calls of actualPosition.
  int32_t positionReads() const noexcept { return mPositionReads; }
  // Calls of takeFocus and releaseFocus.
  int32_t focusTakes() const noexcept { return mFocusTakes; }
  int32_t focusReleases() const noexcept { return mFocusReleases; }
  // Every frame set, in order, the creation's first.
  const std::vector<CDisplay::CFrame>& frames() const noexcept { return mFrames; }

  // What a test does to the window, as the desktop would.
  void injectMouse(const CMouseInput& input) { deliverMouse(input); }
  void injectKey(const CKeyInput& input) { deliverKey(input); }
  void injectExpose(const CDisplay::CFrame& area) { deliverExpose(area); }
  void injectCloseRequest() { deliverCloseRequest(); }
  void injectHostActivation(bool active) { deliverHostActivation(active); }
  // The window is gone as if its parent had been destroyed: out of the
  // stacking and the focus, then the sink is told.
  void injectDestroyed();
  // A window manager moved the window: actualPosition reads this.
  void setActualPosition(double x, double y) noexcept;
  // The display does not answer actualPosition.
  void failPositionReads(bool fail) noexcept { mPositionFails = fail; }
  // The factor changed for this window (the display's changeBackingFactor
  // does it for all): the framebuffer follows.
  void setBackingFactor(double factor);

private:
  void pixelSizeChanged() override;
  void resizeFramebuffer();

  CHeadlessDisplay& mDisplay;
  std::string mTitle;
  std::vector<uint8_t> mFramebuffer;
  std::vector<CDisplay::CFrame> mFrames;
  uint64_t mId;
  uint64_t mTransientFor;
  uint64_t mHostTopLevel;
  double mActualX = 0.0;
  double mActualY = 0.0;
  int32_t mRaises = 0;
  int32_t mMinimises = 0;
  int32_t mPresents = 0;
  int32_t mPositionReads = 0;
  int32_t mFocusTakes = 0;
  int32_t mFocusReleases = 0;
  bool mMoved = false;
  bool mPositionFails = false;
};

} // namespace orv::plat
