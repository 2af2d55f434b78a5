#include "UI/CViewArea.h"

#include <algorithm>
#include <cmath>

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
  }
  return std::max({v, minimum * scale, 0.0});
}

} // namespace orv
