#include "UI/CViewArea.h"

#include <algorithm>
#include <cmath>

#include "UI/IViewAreaOwner.h"

namespace orv {


void CViewArea::setRect(const CViewRect& r) noexcept {
  rect = r;
}

bool CViewArea::setWidthPixels(double w) noexcept {
  if (!std::isfinite(w))
    return false;
  w = std::max(0.0, w);
  width = CSize{CSize::EKind::Pixels, w};
  // An area without a placement keeps its own rectangle.
  if (placement == EPlacement::None)
    rect.width = w;
  owner->queueAreaChanged();
  return true;
}

bool CViewArea::setHeightPixels(double h) noexcept {
  if (!std::isfinite(h))
    return false;
  h = std::max(0.0, h);
  height = CSize{CSize::EKind::Pixels, h};
  if (placement == EPlacement::None)
    rect.height = h;
  owner->queueAreaChanged();
  return true;
}

bool CViewArea::setOuterBorderLeft(double v) noexcept {
  if (!std::isfinite(v))
    return false;
  outerBorder.left = v;
  owner->queueAreaChanged();
  return true;
}

bool CViewArea::setOuterBorderTop(double v) noexcept {
  if (!std::isfinite(v))
    return false;
  outerBorder.top = v;
  owner->queueAreaChanged();
  return true;
}

void CViewArea::place(const CViewRect& newClip, const CViewRect& newVisible) noexcept {
  clip = newClip;
  visible = newVisible;
  pixelRect = rect.toPixels();
  placed = true;
}

void CViewArea::setScale(double total, double pixelRatio) noexcept {
  if (!(total > 0.0) || !(pixelRatio > 0.0) || !std::isfinite(total) || !std::isfinite(pixelRatio))
    return;
  scale = CScale{pixelRatio, 1.0 / pixelRatio, total, 1.0 / total};
}

CViewArea::CScale CViewArea::makeScale(double visualScale, double backingFactor) noexcept {
  const double f = visualScale * backingFactor;
  return CScale{backingFactor, 1.0 / backingFactor, f, 1.0 / f};
}

bool CViewArea::parsePlacement(const CString& text, EPlacement& out) noexcept {
  static const struct {
    const char* name;
    EPlacement placement;
  } kNames[] = {
      {"left", EPlacement::Left},       {"right", EPlacement::Right},
      {"top", EPlacement::Top},         {"bottom", EPlacement::Bottom},
      {"full", EPlacement::Full},       {"overlay", EPlacement::Overlay},
      {"window-overlay", EPlacement::WindowOverlay}, {"match", EPlacement::Match},
      {"scroller-h", EPlacement::ScrollerH},         {"scroller-v", EPlacement::ScrollerV},
  };
  const CString t = text.trim();
  if (t.isEmpty()) {
    out = EPlacement::None;
    return true;
  }
  for (const auto& entry : kNames)
    if (t == entry.name) {
      out = entry.placement;
      return true;
    }
  return false;
}

namespace {

// A finite number, optionally followed by "%".
bool parseAmount(const CString& text, double& out, bool& percent) noexcept {
  CString t = text.trim();
  percent = t.length() > 0 && t.mid(t.length() - 1) == "%";
  if (percent)
    t = t.mid(0, t.length() - 1).trim();
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

} // namespace

bool CViewArea::parseOffset(const CString& text, double& out, bool& percent) noexcept {
  double v = 0.0;
  bool p = false;
  if (!parseAmount(text, v, p))
    return false;
  out = v;
  percent = p;
  return true;
}

namespace {

void scrollAxis(double visible, double content, double minRatio, double& ratio, double& offset) noexcept {
  if (content > 0.0) {
    ratio = content > 1.0 ? std::clamp(visible / content, 0.0, 1.0) : 1.0;
    if (ratio > 0.99)
      ratio = 1.0;
  }
  ratio = std::clamp(ratio, minRatio, 1.0);
  offset = std::clamp(offset, 0.0, 1.0 - ratio);
}

} // namespace

void CViewArea::updateScrollRatios() noexcept {
  if (!isScrollable)
    return;
  // "is-scrollable" may come after the offsets: "N%" is a fraction here.
  if (offsetXPercent)
    offsetX /= 100.0;
  if (offsetYPercent)
    offsetY /= 100.0;
  offsetXPercent = offsetYPercent = false;
  scrollAxis(clip.width, measuredWidth, minRatioX, ratioX, offsetX);
  scrollAxis(clip.height, measuredHeight, minRatioY, ratioY, offsetY);
}

double CViewArea::contentWidth() const noexcept {
  return measuredWidth > 0.0 ? measuredWidth : clip.width / ratioX;
}

double CViewArea::contentHeight() const noexcept {
  return measuredHeight > 0.0 ? measuredHeight : clip.height / ratioY;
}

bool CViewArea::parseSize(const CString& text, CSize& out) noexcept {
  const CString t = text.trim();
  if (t.isEmpty()) {
    out = CSize{};
    return true;
  }
  if (t.length() >= 7 && t.mid(0, 7) == "compact") {
    const CString rest = t.mid(7).trim();
    if (rest.isEmpty()) {
      out = CSize{CSize::EKind::Compact, 0.0};
      return true;
    }
    double v = 0.0;
    bool percent = false;
    if (!parseAmount(rest, v, percent) || !percent)
      return false;
    out = CSize{CSize::EKind::CompactPercent, v};
    return true;
  }
  double v = 0.0;
  bool percent = false;
  if (!parseAmount(t, v, percent))
    return false;
  out = CSize{percent ? CSize::EKind::Percent : CSize::EKind::Units, v};
  return true;
}

double CViewArea::resolveSize(const CSize& size, double basis, double compact, double fallback, double minimum,
                              double scale) noexcept {
  double v = fallback;
  switch (size.kind) {
  case CSize::EKind::Auto: break;
  case CSize::EKind::Units: v = size.value * scale; break;
  case CSize::EKind::Percent: v = basis * size.value / 100.0; break;
  case CSize::EKind::Compact: v = compact; break;
  case CSize::EKind::CompactPercent: v = std::min(compact, basis * size.value / 100.0); break;
  case CSize::EKind::Pixels: v = size.value; break;
  }
  return std::max({v, minimum * scale, 0.0});
}

} // namespace orv
