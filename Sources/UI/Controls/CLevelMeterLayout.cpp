// The lamp layout, the lamp shapes and pre-coloured bars, the zone colours
// and the rulers' spans of the level meter.

#include <algorithm>
#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/CColorTable.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CMinMax.h"
#include "UI/CValueList.h"
#include "UI/CViewColorSlot.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"

namespace orv {

namespace {

constexpr double kEps = 2.2204461e-16;

// Halves away from zero, kept within int32.
int32_t roundInt(double v) noexcept {
  const double r = std::round(v);
  if (!(r > -2147483648.0))
    return INT32_MIN;
  if (!(r < 2147483647.0))
    return INT32_MAX;
  return int32_t(r);
}

double snap128(double v) noexcept {
  return std::round(v * 128.0) / 128.0;
}

bool nearlyEqual(double a, double b) noexcept {
  return std::fabs(a - b) <= kEps * (std::fabs(a) + std::fabs(b));
}

uint32_t grey(int32_t g) noexcept {
  const uint32_t v = uint32_t(std::clamp(g, 0, 255));
  return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// Bars longer than this are not built (a view cannot be that long).
constexpr int32_t kMaxBarPixels = 1 << 14;

} // namespace

void CLevelMeter::updateMinMax() {
  CMinMax* range = minMax.get();
  rangeMin = range != nullptr ? range->minValue : 0.0;
  double span = range != nullptr ? range->maxValue - rangeMin : 0.0;
  if (range != nullptr && std::isfinite(span) && std::isfinite(rangeMin) && std::fabs(span) > kEps * std::fabs(span)) {
    isRangeValid = true;
    rangeSpan = span;
    zeroPosition = -rangeMin / span;
    if (isInvertedAttr)
      zeroPosition = 1.0 - zeroPosition;
  } else {
    rangeSpan = -1.0;
    isRangeValid = false;
    zeroPosition = -1e-4;
  }
  if (isDensityMode)
    histograms.clear();
}

CError* CLevelMeter::updateLamps() {
  updateMinMax();
  const double scale = getDisplayScale();
  int32_t len = 1;
  if (!isFlat) {
    const double size = getAttrDouble("lamp-size") * scale;
    len = std::isfinite(size) ? roundInt(size) : 0;
    if (len < 1)
      return ORV_ERROR(nullptr, getFullName(), "@orvstr_CLevelMeter_updateLamps_BadLampHeight Invalid lamp height.");
  }
  // Nothing to lay out without a range or a scale: the meter draws nothing.
  CRuler* ruler = rulerScale.get();
  if (minMax.get() == nullptr || ruler == nullptr)
    return nullptr;
  const double L = alongSize();
  const int32_t t = updateBarWidths(acrossSize());
  if (CError* err = buildLampImages(t, len, 0))
    return ORV_ERROR(err);
  lampGridOffset = 0;
  lastLampLength = 0;
  double a = 0.0, b = 0.0;
  int32_t n = 1;
  if (isFlat) {
    double span = L - 1;
    if (isZerobaseAttr && (roundInt(L - 1) % 2) != 0)
      span = L - 2;
    n = std::max(1, roundInt(1 + span));
    a = span;
    b = 0.0;
  } else if (isZerobaseAttr) {
    const int32_t f = roundInt((L - len) / 2);
    const int32_t g = roundInt(L) - len - f;
    const int32_t h = std::max(0, std::min(g, f) / len);
    n = 2 * h + 1;
    lampGridOffset = isAxisForward ? f - h * len : h * len - g;
    a = std::min(L - 1, double(f + len * (h + 1) - 1));
    b = std::max(0.0, double(f - h * len));
  } else {
    n = std::max(1, int32_t(std::ceil(L / len)));
    const int32_t over = n * len - int32_t(std::floor(L));
    double e = L - 1;
    if (over > len / 3) {
      lastLampLength = len - over;
      e = double((n - 1) * len - 1);
    }
    if (isAxisForward) {
      a = L - 1;
      b = L - 1 - e;
    } else {
      a = e;
      b = 0.0;
    }
  }
  lampCount = std::min(n, kMaxBarPixels);
  if (!isUpdateRulerScale)
    return nullptr;
  if (isVertical) {
    ruler->scale.maxPos = L - 1 - a;
    ruler->scale.endPos = L - 1 - b;
  } else {
    ruler->scale.maxPos = L - 1 - b;
    ruler->scale.endPos = L - 1 - a;
  }
  ruler->isRangeExternal = true;
  ruler->requestRelayout();
  return nullptr;
}

int32_t CLevelMeter::updateBarWidths(double across) {
  extraPixel.clear();
  if (isMinimal) {
    extraPixel.add(0);
    return isHalfLampMargin ? roundInt(across + roundInt(across)) : roundInt(across);
  }
  const int32_t n = displayChannelCount();
  int32_t t = 0;
  if (n >= 2) {
    t = int32_t(std::floor(across / n));
    double wide = across;
    if (isHalfLampMargin) {
      wide = across + t;
      t = int32_t(std::floor(wide / n));
    }
    const double q = std::floor(wide) / n;
    for (int32_t i = 0; i < n; ++i)
      extraPixel.add(roundInt((i + 1) * q) - roundInt(i * q) != t ? 1 : 0);
    return t;
  }
  t = isHalfLampMargin ? roundInt(across + roundInt(across)) : roundInt(across);
  if (n == 1)
    extraPixel.add(0);
  return t;
}

CError* CLevelMeter::buildLampImages(int32_t thickness, int32_t length, int32_t variant) {
  const int32_t w = isVertical ? thickness : length;
  const int32_t h = isVertical ? length : thickness;
  if (w <= 0 || h <= 0 || w > kMaxBarPixels || h > kMaxBarPixels)
    return nullptr;
  if (variant == 0 && w == lampImageWidth && h == lampImageHeight)
    return nullptr;
  CArray<uint32_t>& px = lampPixels[variant];
  px.setCount(w * h);
  const uint32_t rim = (w == 1 || h == 1) ? grey(240) : grey(160);
  for (uint32_t& p : px)
    p = rim;
  auto at = [&](int32_t x, int32_t y) -> uint32_t& { return px[y * w + x]; };
  if (isFlat) {
    px[0] = grey(160);
    px[w * h - 1] = grey(160);
  } else {
    if (isVertical) {
      const int32_t row = (h < 3 || isInvertedAttr) ? h - 1 : 0;
      for (int32_t x = 0; x < w; ++x)
        at(x, row) = grey(100);
    } else {
      const int32_t col = (w >= 3 && isInvertedAttr) ? 0 : w - 1;
      for (int32_t y = 0; y < h; ++y)
        at(col, y) = grey(100);
    }
    const int32_t len = isVertical ? h : w;
    if (len >= 2) {
      const int64_t m = len == 2 ? 2 : int64_t(std::ceil(0.99 * (len - 2)));
      const int64_t d = len == 2 ? 0x3FFFFFFF : (m > 0 ? 0x7FFFFFFF / m : 0);
      int32_t lines = 0, start = 0;
      const bool shifted = isInvertedAttr && !isZerobaseAttr;
      if (isVertical) {
        lines = h == 2 ? 1 : h - 2;
        start = h == 2 ? 0 : (shifted ? 0 : 1);
      } else {
        lines = w - 1;
        start = (w >= 3 && shifted) ? 1 : 0;
      }
      int64_t s = 0;
      for (int32_t i = 0; i < lines; ++i) {
        const uint32_t g = grey(255 - int32_t(s >> 25));
        const int32_t line = start + i;
        if (isVertical) {
          for (int32_t x = 1; x <= w - 2; ++x)
            at(x, line) = g;
        } else {
          for (int32_t y = 1; y <= h - 2; ++y)
            at(line, y) = g;
        }
        s += i < m ? d : -d;
      }
    }
  }
  lampPixelWidth[variant] = w;
  lampPixelHeight[variant] = h;
  CImageLayerData& shape = lampShapes[variant];
  if (CError* err = shape.setPixels(w, h, 0, 0, getDisplayScale(), 0, 2, -1, px.items(), 32))
    return ORV_ERROR(err, getFullName());
  if (CError* err = shape.encode())
    return ORV_ERROR(err, getFullName());
  if (variant != 0)
    return nullptr;
  lampImageWidth = w;
  lampImageHeight = h;
  if (CError* err = buildLampImages(thickness + 1, length, 1))
    return ORV_ERROR(err);
  if (CError* err = buildBarImages(0))
    return ORV_ERROR(err);
  invalidate();
  return nullptr;
}

CError* CLevelMeter::buildBarImages(int32_t variant) {
  CImageLayerData& bar = barImages[variant];
  const int32_t length = roundInt(alongSize());
  const int32_t thick = lampThickness() + variant;
  const int32_t len = lampLength();
  const int32_t sw = lampPixelWidth[variant], sh = lampPixelHeight[variant];
  if (lampColors.isEmpty() || length <= 0 || thick <= 0 || len <= 0 || length > kMaxBarPixels ||
      lampPixels[variant].count() != sw * sh || sw <= 0 || sh <= 0) {
    bar.reset();
  } else {
    const int32_t w = isVertical ? thick : length;
    const int32_t h = isVertical ? length : thick;
    CArray<uint32_t> px;
    px.setCount(w * h);
    for (uint32_t& p : px)
      p = 0;
    const int32_t zero = roundInt(snap128(zeroPosition * (lampCount - 1)));
    const CArray<uint32_t>& shape = lampPixels[variant];
    for (int32_t i = 0; i < lampCount; ++i) {
      const int32_t along = isAxisForward ? len * i : length - len * (i + 1);
      const int32_t index =
          isMirroredZones ? getZoneColorIndex(zero, i) : std::min(i, lampColors.count() - 1);
      const CLampColor& c = lampColors[index];
      tint.setLinear(roundInt(c.c[0] * 255), roundInt(c.c[1] * 255), roundInt(c.c[2] * 255));
      const uint8_t* ramp = tint.table();
      const int32_t ox = isVertical ? 0 : along, oy = isVertical ? along : 0;
      for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) {
          const int32_t bx = ox + x, by = oy + y;
          if (bx < 0 || by < 0 || bx >= w || by >= h)
            continue;
          const uint8_t* e = ramp + 4 * (shape[y * sw + x] & 0xFF);
          const uint32_t r = e[0], g = e[1], b = e[2];
          const uint32_t a = (r | g | b) != 0 ? 0xFF000000u : 0u;
          px[by * w + bx] = a | (r << 16) | (g << 8) | b;
        }
    }
    if (CError* err = bar.setPixels(w, h, 0, 0, getDisplayScale(), 0, 4, -1, px.items(), 32))
      return ORV_ERROR(err, getFullName());
    if (CError* err = bar.encode())
      return ORV_ERROR(err, getFullName());
  }
  if (variant != 0)
    return nullptr;
  if (CError* err = buildBarImages(1))
    return ORV_ERROR(err);
  invalidate();
  return nullptr;
}

int32_t CLevelMeter::getZoneColorIndex(int32_t zero, int32_t lamp) const noexcept {
  const int32_t j = (lamp > zero ? lamp : 2 * zero - lamp) - 1;
  if (j < 0)
    return 0;
  const int32_t last = lampColors.count() - 1;
  return j > last ? std::max(last, 0) : j;
}

CError* CLevelMeter::updateLampColors() {
  lampColors.clear();
  double z[3][3];
  for (int32_t k = 0; k < 3; ++k) {
    const CColor* color = getColor(kZone1 + k);
    const uint8_t* e = color != nullptr && color->hasTable() ? color->entry(255) : nullptr;
    for (int32_t i = 0; i < 3; ++i)
      z[k][i] = e != nullptr ? e[i] : 255.0;
  }
  auto mix = [&](double m) {
    CLampColor out;
    for (int32_t i = 0; i < 3; ++i)
      out.c[i] = (m < 0.5 ? z[0][i] + (z[1][i] - z[0][i]) * 2 * m : z[1][i] + (z[2][i] - z[1][i]) * (2 * m - 1)) / 255.0;
    return out;
  };
  if (lampCount <= 1) {
    lampColors.add(mix(0.0));
  } else {
    double r = -1e-4, y = -1e-4;
    if (isRangeValid) {
      r = (zoneRed - rangeMin) / rangeSpan;
      y = (zoneYellow - rangeMin) / rangeSpan;
      if (isInvertedAttr) {
        r = 1 - r;
        y = 1 - y;
      }
    }
    redPosition = r;
    yellowPosition = y;
    const bool same = nearlyEqual(r, y);
    for (int32_t i = 0; i < lampCount; ++i) {
      const double x = double(i) / (lampCount - 1);
      double u = 0.0, base = 0.0;
      if (r > y) {
        if (x < y || same) {
          u = y == 0.0 ? 0.0 : x / y;
          base = 0.0;
        } else if (x < r) {
          u = (x - y) / (r - y);
          base = 0.5;
        } else {
          u = 1.0;
          base = 0.5;
        }
      } else if (isZerobaseAttr) {
        if (x < r || same) {
          u = r == 0.0 ? 1.0 : 1.0 - x / r;
          base = 0.5;
        } else if (x < y) {
          const double q = (r - x) / (y - r) + 1;
          u = (std::sqrt(q) + std::sqrt(std::sqrt(q))) / 2;
          base = 0.0;
        } else {
          u = 0.0;
          base = 0.0;
        }
      } else {
        if (x < r || same) {
          u = 1.0;
          base = 0.5;
        } else if (x < y) {
          u = (r - x) / (y - r) + 1;
          base = 0.5;
        } else {
          u = std::fabs(y - 1.0) <= kEps * (std::fabs(y) + 1) ? 1.0 : (y - x) / (1 - y) + 1;
          base = 0.0;
        }
      }
      if (!std::isfinite(u))
        u = 0.0;
      lampColors.add(mix(u * u / 2 + base));
    }
  }
  if (CError* err = buildBarImages(0))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CLevelMeter::updateRuler() {
  CRuler* channels = rulerChannels.get();
  CRuler* freqs = rulerCorrFreqs.get();
  if (channels == nullptr && freqs == nullptr)
    return nullptr;
  if (channels != nullptr) {
    CAttrMap data;
    data.entry(CString("is-hidden")).setBool(isMinimal);
    if (CError* err = runEvent(CString("show-ruler-channels"), data))
      return ORV_ERROR(err, getFullName());
  }
  const double c = acrossSize();
  const int32_t n = isMinimal ? 1 : displayChannelCount();
  const double per = isMinimal ? c : (n > 0 ? c / n : 0.0);
  double from = per / 2, to = (n - 0.5) * per;
  if (isHalfLampMargin && freqs != nullptr) {
    from = 1.0;
    to = c;
  }
  const double scale = getDisplayScale();
  const double labelSize = rulerLabelSize > 0 ? rulerLabelSize : per / scale - 1;
  auto place = [&](CRuler* ruler) -> CError* {
    ruler->scale.maxPos = from;
    ruler->scale.endPos = to;
    ruler->isRangeExternal = true;
    if (CError* err = ruler->setAttrDouble(CString("label-size"), labelSize, true))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  };
  if (channels != nullptr && !isMinimal && !listeners.isEmpty()) {
    const CLevelMeterListener* first = listeners[0];
    const CValueList* titles = first->inChannelLabels != nullptr ? first->inChannelLabels : first->channelList;
    if (titles != nullptr) {
      if (CError* err = place(channels))
        return ORV_ERROR(err);
      if (CError* err = channels->setAttrString(CString("titles"), titles->getFullName(), true))
        return ORV_ERROR(err, getFullName());
      channels->requestRelayout();
    }
  }
  if (freqs != nullptr) {
    if (CError* err = place(freqs))
      return ORV_ERROR(err);
    freqs->requestRelayout();
  }
  return nullptr;
}

CError* CLevelMeter::rebuild() {
  if (CError* err = updateLamps())
    return ORV_ERROR(err);
  if (CError* err = updateRuler())
    return ORV_ERROR(err);
  if (CError* err = updateLampColors())
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
