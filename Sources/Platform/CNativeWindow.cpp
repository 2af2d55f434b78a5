#include "Platform/CNativeWindow.h"

#include <cmath>

#include "Platform/INativeWindowSink.h"

namespace orv::plat {

CNativeWindow::CNativeWindow(EKind kind, uint64_t parentId, const CDisplay::CFrame& frame, double backingFactor,
                             INativeWindowSink* sink) noexcept
    : mFrame(frame), mSink(sink), mParentId(parentId), mBackingFactor(backingFactor), mKind(kind) {
  if (kind == EKind::Embedded) {
    mFrame.x = 0.0;
    mFrame.y = 0.0;
  }
}

CNativeWindow::~CNativeWindow() = default;

bool CNativeWindow::isValidFrame(const CDisplay::CFrame& frame) noexcept {
  const double limit = 1e6;
  return frame.width >= 0.0 && frame.height >= 0.0 && frame.width < limit && frame.height < limit &&
         frame.x > -limit && frame.x < limit && frame.y > -limit && frame.y < limit;
}

bool CNativeWindow::checkFrame(const CDisplay::CFrame& frame, std::string& error) {
  if (isValidFrame(frame))
    return true;
  error = "Invalid window size";
  return false;
}

bool CNativeWindow::checkTopLevel(const CDisplay::CWindowParams& params, std::string& error) {
  if (params.kind == EKind::Embedded) {
    error = "An embedded window needs its host's window";
    return false;
  }
  return checkFrame(params.frame, error);
}

bool CNativeWindow::setSize(double width, double height) {
  return setFrame(CDisplay::CFrame{mFrame.x, mFrame.y, width, height});
}

int32_t CNativeWindow::toPixels(double points) const noexcept {
  const double pixels = std::round(points * mBackingFactor);
  if (!(pixels > -1e9 && pixels < 1e9))
    return 0;
  return int32_t(pixels);
}

int32_t CNativeWindow::pixelWidth() const noexcept {
  return toPixels(mFrame.width);
}

int32_t CNativeWindow::pixelHeight() const noexcept {
  return toPixels(mFrame.height);
}

bool CNativeWindow::isHalvedPicture(int32_t width, int32_t height) const noexcept {
  const int32_t w = pixelWidth(), h = pixelHeight();
  return w > 0 && h > 0 && width == 2 * w && height == 2 * h;
}

void CNativeWindow::deliverMouse(CMouseInput input) {
  if (input.kind == CMouseInput::EKind::Press) {
    const double dx = input.x - mPressX;
    const double dy = input.y - mPressY;
    const bool near = dx * dx + dy * dy <= CMouseInput::kClickDistance * CMouseInput::kClickDistance;
    const bool soon = uint32_t(input.time - mPressTime) <= CMouseInput::kClickIntervalMs;
    mClickCount = mClickCount > 0 && input.button == mPressButton && near && soon ? mClickCount + 1 : 1;
    mPressButton = input.button;
    mPressX = input.x;
    mPressY = input.y;
    mPressTime = input.time;
    input.clickCount = mClickCount;
  } else if (input.kind == CMouseInput::EKind::Release) {
    // A release ends the click its press counted.
    input.clickCount = input.button == mPressButton && mClickCount > 0 ? mClickCount : 1;
  } else {
    input.clickCount = 0;
  }
  if (mSink != nullptr)
    mSink->onMouseInput(*this, input);
}

void CNativeWindow::deliverKey(const CKeyInput& input) {
  if (mSink != nullptr)
    mSink->onKeyInput(*this, input);
}

void CNativeWindow::deliverExpose(const CDisplay::CFrame& area) {
  if (mSink != nullptr)
    mSink->onExpose(*this, area);
}

void CNativeWindow::deliverDestroyed() {
  if (mDestroyed)
    return;
  mDestroyed = true;
  mMapped = false;
  mFocused = false;
  if (mSink != nullptr)
    mSink->onDestroyed(*this);
}

void CNativeWindow::deliverCloseRequest() {
  if (mSink != nullptr)
    mSink->onCloseRequest(*this);
}

void CNativeWindow::deliverScale(double factor) {
  if (factor == mBackingFactor)
    return;
  mBackingFactor = factor;
  pixelSizeChanged();
  if (mSink != nullptr)
    mSink->onScaleChanged(*this, factor);
}

void CNativeWindow::deliverHostActivation(bool active) {
  if (mSink != nullptr)
    mSink->onHostActivation(*this, active);
}

} // namespace orv::plat
