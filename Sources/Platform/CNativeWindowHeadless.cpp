#include "Platform/CNativeWindowHeadless.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/CHeadlessDisplay.h"
#include "Platform/CPixelRows.h"

namespace orv::plat {

// The headless display's windows live here, beside their class.
std::unique_ptr<CNativeWindow> CHeadlessDisplay::createEmbeddedWindow(uint64_t parentId, const CFrame& frame,
                                                                      INativeWindowSink* sink, std::string& error) {
  if (parentId == 0 || std::find(mDestroyedHosts.begin(), mDestroyedHosts.end(), parentId) != mDestroyedHosts.end()) {
    error = "The host's window " + std::to_string(parentId) + " does not exist (BadWindow)";
    return nullptr;
  }
  if (!CNativeWindow::checkFrame(frame, error))
    return nullptr;
  CWindowParams params;
  params.kind = EWindowKind::Embedded;
  params.frame = frame;
  ++mWindowsMade;
  return std::make_unique<CNativeWindowHeadless>(*this, EWindowKind::Embedded, mNextId++, parentId, params, sink);
}

std::unique_ptr<CNativeWindow> CHeadlessDisplay::createTopLevelWindow(const CWindowParams& params,
                                                                      INativeWindowSink* sink, std::string& error) {
  if (!CNativeWindow::checkTopLevel(params, error))
    return nullptr;
  ++mWindowsMade;
  return std::make_unique<CNativeWindowHeadless>(*this, params.kind, mNextId++, 0, params, sink);
}

void CHeadlessDisplay::changeBackingFactor(double factor) {
  mBackingFactor = factor;
  const std::vector<CNativeWindowHeadless*> windows = mWindows;
  for (CNativeWindowHeadless* w : windows)
    if (std::find(mWindows.begin(), mWindows.end(), w) != mWindows.end())
      w->setBackingFactor(factor);
}

void CHeadlessDisplay::destroyHostWindow(uint64_t parentId) {
  if (std::find(mDestroyedHosts.begin(), mDestroyedHosts.end(), parentId) == mDestroyedHosts.end())
    mDestroyedHosts.push_back(parentId);
  const std::vector<CNativeWindowHeadless*> windows = mWindows;
  for (CNativeWindowHeadless* w : windows)
    if (std::find(mWindows.begin(), mWindows.end(), w) != mWindows.end() && w->isEmbedded() &&
        w->parentId() == parentId)
      w->injectDestroyed();
}

void CHeadlessDisplay::setHostTopLevel(uint64_t parentId, uint64_t topLevel) {
  for (auto& entry : mHostTopLevels)
    if (entry.first == parentId) {
      entry.second = topLevel;
      return;
    }
  mHostTopLevels.emplace_back(parentId, topLevel);
}

uint64_t CHeadlessDisplay::hostTopLevel(uint64_t parentId) const {
  for (const auto& entry : mHostTopLevels)
    if (entry.first == parentId)
      return entry.second;
  return parentId;
}

CNativeWindowHeadless* CHeadlessDisplay::window(uint64_t id) const noexcept {
  for (CNativeWindowHeadless* w : mWindows)
    if (w->nativeId() == id)
      return w;
  return nullptr;
}

void CHeadlessDisplay::windowMade(CNativeWindowHeadless& window) {
  mWindows.push_back(&window);
}

void CHeadlessDisplay::windowMapped(CNativeWindowHeadless& window, bool raise) {
  if (window.isEmbedded())
    return;
  const uint64_t id = window.nativeId();
  const auto it = std::find(mStacking.begin(), mStacking.end(), id);
  if (it == mStacking.end())
    mStacking.push_back(id);
  else if (raise)
    windowRaised(window);
}

void CHeadlessDisplay::windowRaised(CNativeWindowHeadless& window) {
  const auto it = std::find(mStacking.begin(), mStacking.end(), window.nativeId());
  if (it == mStacking.end())
    return;
  mStacking.erase(it);
  mStacking.push_back(window.nativeId());
}

void CHeadlessDisplay::windowUnmapped(CNativeWindowHeadless& window) {
  mStacking.erase(std::remove(mStacking.begin(), mStacking.end(), window.nativeId()), mStacking.end());
}

void CHeadlessDisplay::windowFocused(CNativeWindowHeadless& window, bool focused) {
  if (focused)
    mFocus = window.nativeId();
  else if (mFocus == window.nativeId())
    mFocus = 0;
}

void CHeadlessDisplay::windowGone(CNativeWindowHeadless& window) {
  windowUnmapped(window);
  windowFocused(window, false);
  mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), &window), mWindows.end());
}

CNativeWindowHeadless::CNativeWindowHeadless(CHeadlessDisplay& display, EKind kind, uint64_t id, uint64_t parentId,
                                             const CDisplay::CWindowParams& params, INativeWindowSink* sink)
    : CNativeWindow(kind, parentId, params.frame, display.backingFactor(), sink), mDisplay(display),
      mTitle(params.title), mId(id), mTransientFor(params.transientFor),
      mHostTopLevel(kind == EKind::Embedded ? display.hostTopLevel(parentId) : id) {
  mFrames.push_back(frame());
  resizeFramebuffer();
  mDisplay.windowMade(*this);
}

CNativeWindowHeadless::~CNativeWindowHeadless() {
  mDisplay.windowGone(*this);
}

bool CNativeWindowHeadless::setFrame(const CDisplay::CFrame& frame) {
  if (!isValidFrame(frame))
    return false;
  CDisplay::CFrame stored = frame;
  if (isEmbedded()) {
    stored.x = 0.0;
    stored.y = 0.0;
  }
  storeFrame(stored);
  mFrames.push_back(stored);
  mMoved = false;
  resizeFramebuffer();
  return true;
}

void CNativeWindowHeadless::map() {
  if (isDestroyed())
    return;
  storeMapped(true);
  mDisplay.windowMapped(*this, isOverrideRedirect());
}

void CNativeWindowHeadless::raise() {
  if (isDestroyed())
    return;
  ++mRaises;
  mDisplay.windowRaised(*this);
}

void CNativeWindowHeadless::unmap() {
  storeMapped(false);
  mDisplay.windowUnmapped(*this);
  mDisplay.windowFocused(*this, false);
}

void CNativeWindowHeadless::injectDestroyed() {
  mDisplay.windowUnmapped(*this);
  mDisplay.windowFocused(*this, false);
  deliverDestroyed();
}

bool CNativeWindowHeadless::actualPosition(double& x, double& y) {
  ++mPositionReads;
  if (isDestroyed() || mPositionFails)
    return false;
  x = mMoved ? mActualX : frame().x;
  y = mMoved ? mActualY : frame().y;
  return true;
}

void CNativeWindowHeadless::setActualPosition(double x, double y) noexcept {
  mActualX = x;
  mActualY = y;
  mMoved = true;
}

void CNativeWindowHeadless::takeFocus() {
  ++mFocusTakes;
  if (isDestroyed())
    return;
  mDisplay.windowFocused(*this, true);
}

void CNativeWindowHeadless::releaseFocus() {
  ++mFocusReleases;
  mDisplay.windowFocused(*this, false);
}

bool CNativeWindowHeadless::hasFocus() const noexcept {
  return mDisplay.focusWindow() == mId;
}

bool CNativeWindowHeadless::present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                    const CPixelRect& area) {
  const int32_t w = pixelWidth();
  const int32_t h = pixelHeight();
  if (pixels == nullptr || area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
      area.x > width - area.width || area.y > height - area.height || int64_t(pitch) < int64_t(width) * 4)
    return false;
  // A picture of twice the window's size shows each 2 x 2 block averaged.
  const bool halve = isHalvedPicture(width, height);
  CPixelRect to = area;
  if (halve) {
    CPixelRect blocks;
    if (!CPixelRows::wholeBlocks(area, width, height, blocks))
      return false;
    to = CPixelRect{blocks.x / 2, blocks.y / 2, blocks.width / 2, blocks.height / 2};
  }
  if (to.x > w - to.width || to.y > h - to.height)
    return false;
  std::vector<uint8_t> halved(halve ? size_t(to.width) * 4 : 0);
  for (int32_t row = 0; row < to.height; ++row) {
    const uint8_t* src;
    if (halve) {
      const uint8_t* top = pixels + size_t(2 * (to.y + row)) * size_t(pitch) + size_t(2 * to.x) * 4;
      CPixelRows::halve(top, top + pitch, halved.data(), to.width);
      src = halved.data();
    } else {
      src = pixels + size_t(to.y + row) * size_t(pitch) + size_t(to.x) * 4;
    }
    uint8_t* dst = mFramebuffer.data() + (size_t(to.y + row) * size_t(w) + size_t(to.x)) * 4;
    // B, G, R, X: the little-endian order of the usual visual.
    CPixelRows::swizzle(src, dst, to.width, false, false);
  }
  ++mPresents;
  return true;
}

void CNativeWindowHeadless::setBackingFactor(double factor) {
  deliverScale(factor);
}

void CNativeWindowHeadless::pixelSizeChanged() {
  resizeFramebuffer();
}

void CNativeWindowHeadless::resizeFramebuffer() {
  const int32_t w = std::max(pixelWidth(), 0);
  const int32_t h = std::max(pixelHeight(), 0);
  mFramebuffer.assign(size_t(w) * size_t(h) * 4, 0);
}

} // namespace orv::plat
