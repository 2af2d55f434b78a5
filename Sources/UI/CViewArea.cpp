#include "UI/CViewArea.h"

namespace orv {


void CViewArea::setRect(const CViewRect& r) noexcept {
  rect = r;
}

void CViewArea::setWidthPixels(double w) noexcept {
  rect.width = w;
}

void CViewArea::setHeightPixels(double h) noexcept {
  rect.height = h;
}

void CViewArea::setOuterBorderLeft(double v) noexcept {
  outerBorder.left = v;
}

void CViewArea::setOuterBorderTop(double v) noexcept {
  outerBorder.top = v;
}

void CViewArea::place(const CViewRect& newClip, const CViewRect& newVisible) noexcept {
  clip = newClip;
  visible = newVisible;
  pixelRect = rect.toPixels();
  placed = true;
}

void CViewArea::setScale(double total, double pixelRatio) noexcept {
  if (!(total > 0.0) || !(pixelRatio > 0.0))
    return;
  scale = CScale{pixelRatio, 1.0 / pixelRatio, total, 1.0 / total};
}

} // namespace orv
