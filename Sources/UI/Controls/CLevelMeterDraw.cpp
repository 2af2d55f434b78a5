// The level meter's drawing list (lamp runs, peak markers, threshold lines)
// and its painting.

#include <algorithm>
#include <cmath>

#include "Other/CLinearBitmap.h"
#include "UI/CDynamicPalette.h"
#include "UI/CColorTable.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CMinMax.h"
#include "UI/CViewColorSlot.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"

namespace orv {

namespace {

constexpr double kEps = 2.2204461e-16;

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

double toDb(double v) noexcept {
  return std::log(std::fabs(v) + 1e-15) * 8.685889638065037;
}

} // namespace

int32_t CLevelMeter::acrossOffset(int32_t k) const noexcept {
  int32_t across = k * lampThickness();
  for (int32_t i = 0; i < k && i < extraPixel.count(); ++i)
    across += extraPixel[i];
  return across;
}

void CLevelMeter::getLampOrigin(int32_t k, int32_t i, bool isAbsolute, int32_t& x, int32_t& y) const {
  const CIntRect& r = getArea().getPixelRect();
  int32_t across = acrossOffset(k);
  int32_t along = isAxisForward ? i * lampLength() : roundInt(alongSize()) - lampLength() * (i + 1);
  if (isAbsolute) {
    across += isVertical ? r.x : r.y;
    along += isVertical ? r.y : r.x;
    if (isHalfLampMargin)
      across -= lampThickness() / 2;
  }
  x = isVertical ? across : along;
  y = isVertical ? along : across;
}

void CLevelMeter::buildSegments() {
  segments.clear();
  if (listeners.isEmpty())
    return;
  const CLevelMeterListener* first = listeners[0];
  if ((isMultibandAttr ? first->bandCount() : first->channelCount()) == 0)
    return;
  if (isMinimal) {
    bool present = false;
    for (uint8_t f : first->channelFresh)
      present = present || f != 0;
    addChannelBar(0, present, -1, sumValue);
    if (present && isPeakShown)
      addPeakSegment(0, sumPeak);
    if (hasThresholdBridge)
      addThresholdSegment(0);
    return;
  }
  const int32_t n = displayChannelCount();
  auto hasData = [&](int32_t k) {
    if (isMultibandAttr)
      return k < first->bandFresh.count() && first->bandFresh[k] != 0;
    return k < first->channelFresh.count() && first->channelFresh[k] != 0;
  };
  auto groupOf = [&](int32_t k) { return k < first->groupPerChannel.count() ? first->groupPerChannel[k] : -1; };
  for (int32_t k = 0; k < n; ++k) {
    int32_t s = hasData(k) ? k : -1;
    for (int32_t j = 0; s < 0 && j < k; ++j)
      if (hasData(j) && (isMultibandAttr || groupOf(j) == groupOf(k)))
        s = j;
    if (s >= 0) {
      double level = -300.0;
      bool present = false;
      if (isMultibandAttr) {
        if (s < first->bandLevel.count()) {
          level = isRawDataAttr ? first->bandLevel[s] : toDb(first->bandLevel[s]);
          present = s < first->bandFresh.count() && first->bandFresh[s] != 0;
        }
      } else {
        level = s < first->channelLevelDb.count() ? first->channelLevelDb[s] : -300.0;
        present = s < first->channelFresh.count() && first->channelFresh[s] != 0;
      }
      addChannelBar(k, present, s, level);
      if (isPeakShown) {
        double peak = 0.0;
        if (isMultibandAttr)
          peak = toDb(s < first->bandPeak.count() ? first->bandPeak[s] : 1.0);
        else
          peak = s < first->channelPeakDb.count() ? first->channelPeakDb[s] : -300.0;
        addPeakSegment(k, peak);
      }
    }
    if (hasThresholdBridge)
      addThresholdSegment(k);
  }
}

void CLevelMeter::addChannelBar(int32_t k, bool present, int32_t source, double level) {
  if (!present) {
    addLampRun(k, -1, lampCount, 0.0);
    return;
  }
  if (!isDensityMode) {
    addLevelBar(k, level);
    return;
  }
  const int32_t s = source < 0 ? k : source;
  const CArray<double>& bins = histogramOf(s);
  int32_t start = -1;
  double run = 0.0;
  for (int32_t i = 0; i <= lampCount; ++i) {
    const double v = i < bins.count() && i < lampCount ? std::clamp(bins[i], 0.0, 1.0) : 0.0;
    if (std::fabs(v - run) > 0.001 * (std::fabs(run) + std::fabs(v))) {
      addLampRun(k, start, i - 1, run);
      start = i;
      run = v;
    }
  }
  addLampRun(k, start, lampCount, run);
}

void CLevelMeter::addLevelBar(int32_t k, double level) {
  double bottom = level;
  if (isZerobaseAttr) {
    bottom = 0.0;
  } else if (isRangeValid) {
    double t = (level - rangeMin) / rangeSpan;
    if (isInvertedAttr)
      t = 1 - t;
    if (t > 0)
      bottom = isInvertedAttr ? rangeMin + rangeSpan : rangeMin;
  }
  const CLampSpan s = getLampSpan(level, bottom);
  addLampRun(k, 0, s.i0 - 1, 0.0);
  addLampRun(k, s.i0, s.i0, s.w0);
  addLampRun(k, s.i0 + 1, s.i1 - 1, 1.0);
  addLampRun(k, s.i1, s.i1, s.w1);
  addLampRun(k, s.i1 + 1, lampCount - 1, 0.0);
}

void CLevelMeter::addLampRun(int32_t k, int32_t first, int32_t last, double intensity) {
  if (last < first || k < 0 || k >= extraPixel.count())
    return;
  const CIntRect& r = getArea().getPixelRect();
  const double L = alongSize(), C = acrossSize();
  const int32_t len = lampLength();
  int32_t x = 0, y = 0;
  getLampOrigin(k, isAxisForward ? first : last, true, x, y);
  double rx = x - r.x, ry = y - r.y;
  double along = double(last - first + 1) * len;
  double& ra = isVertical ? ry : rx;
  double& rc = isVertical ? rx : ry;
  double alongPos = ra;
  const int32_t grid = isZerobaseAttr ? lampGridOffset : 0;
  alongPos += grid;
  const double acrossPos = rc;
  double acrossLen = C;
  if (isDensityMode && lastLampLength > 0 && along >= 1e-5 && acrossLen >= 1e-5) {
    const double lo = isAxisForward ? 0.0 : lastLampLength, hi = isAxisForward ? L - lastLampLength : L;
    const double a0 = std::max(alongPos, lo), a1 = std::min(alongPos + along, hi);
    if (a1 > a0) {
      alongPos = a0;
      along = a1 - a0;
    } else {
      along = 0.0;
      acrossLen = 0.0;
    }
  }
  CLevelMeterSegment seg;
  seg.hasRect = true;
  seg.rectX = isVertical ? acrossPos : alongPos;
  seg.rectY = isVertical ? alongPos : acrossPos;
  seg.rectWidth = isVertical ? acrossLen : along;
  seg.rectHeight = isVertical ? along : acrossLen;
  int32_t imageAcross = acrossOffset(k) + (isVertical ? r.x : r.y);
  if (isHalfLampMargin)
    imageAcross -= lampThickness() / 2;
  const int32_t imageAlong = (isVertical ? r.y : r.x) + grid;
  seg.imageX = isVertical ? imageAcross : imageAlong;
  seg.imageY = isVertical ? imageAlong : imageAcross;
  seg.image = &barImages[extraPixel[k] != 0 ? 1 : 0];
  CDynamicPalette* palette = findPalette();
  seg.color = palette != nullptr ? palette->getUntinted() : nullptr;
  seg.opacity = std::clamp(0.9 * intensity + 0.1, 0.0, 1.0) * (isEffectivelyDisabled() ? 0.25 : 1.0);
  segments.add(seg);
}

void CLevelMeter::addPeakSegment(int32_t k, double peak) {
  CRuler* ruler = rulerScale.get();
  if (ruler == nullptr || k < 0 || k >= extraPixel.count())
    return;
  const CIntRect& r = getArea().getPixelRect();
  const int32_t len = lampLength();
  const double L = alongSize();
  int32_t across = acrossOffset(k) + (isVertical ? r.x : r.y);
  if (isHalfLampMargin)
    across -= lampThickness() / 2;
  const double origin = isVertical ? r.y : r.x;
  const double p = ruler->scale.valueToPosition(false, true, peak);
  int32_t along = roundInt(origin) + roundInt(snap128(std::isfinite(p) ? std::clamp(p, -1e9, 1e9) : 0.0)) - len / 2;
  if (isAxisForward)
    along = std::min(along, roundInt(snap128(origin - len + L)));
  else
    along = std::max(along, roundInt(snap128(origin)));
  double v = -1e-4;
  if (isRangeValid) {
    v = (peak - rangeMin) / rangeSpan;
    if (isInvertedAttr)
      v = 1 - v;
  }
  const bool red = v > redPosition || std::fabs(v - redPosition) <= kEps * (std::fabs(v) + std::fabs(redPosition));
  CLevelMeterSegment seg;
  seg.imageX = isVertical ? across : along;
  seg.imageY = isVertical ? along : across;
  seg.image = &lampShapes[extraPixel[k] != 0 ? 1 : 0];
  seg.color = getColor(red ? kPeakRed : kPeak);
  seg.opacity = 1.0;
  segments.add(seg);
}

void CLevelMeter::addThresholdSegment(int32_t k) {
  auto* entry = thresholds.find(k);
  CRuler* ruler = rulerScale.get();
  if (entry == nullptr || ruler == nullptr || k < 0 || k >= extraPixel.count())
    return;
  const CIntRect& r = getArea().getPixelRect();
  const double p = ruler->scale.valueToPosition(false, true, entry->value);
  int32_t x = 0, y = 0;
  getLampOrigin(k, 0, true, x, y);
  const int32_t w = roundInt(getDisplayScale()) + 1;
  const CImageLayerData& shape = lampShapes[extraPixel[k] != 0 ? 1 : 0];
  int64_t sw = 0, sh = 0;
  shape.getScaledSize(getDisplayScale(), sw, sh);
  if (sw < 0 || sh < 0)
    sw = sh = 0;
  CLevelMeterSegment seg;
  seg.hasRect = true;
  if (isVertical) {
    seg.rectX = x - r.x;
    seg.rectY = p - w / 2;
    seg.rectWidth = double(sw);
    seg.rectHeight = w;
  } else {
    seg.rectX = p - w / 2;
    seg.rectY = y - r.y;
    seg.rectWidth = w;
    seg.rectHeight = double(sh);
  }
  seg.color = getColor(kThreshold);
  seg.opacity = 1.0;
  segments.add(seg);
}

bool CLevelMeter::prepareDraw() {
  const double stamp = getColorSlot()->getTable().getStamp();
  if (stamp > paletteStamp) {
    paletteStamp = stamp;
    logAndRelease(updateLampColors());
  }
  if (isLayoutChanged) {
    isLayoutChanged = false;
    logAndRelease(rebuild());
  }
  segments.clear();
  if (minMax.get() == nullptr || rulerScale.get() == nullptr || !isRangeValid || extraPixel.isEmpty() ||
      lampImageWidth <= 0 || lampImageHeight <= 0)
    return false;
  buildSegments();
  for (int32_t i = 0; i < segments.count(); ++i) {
    CLevelMeterSegment& seg = segments[i];
    if (seg.hasRect) {
      while (paintLayers.count() <= i)
        paintLayers.add(addPaintLayer(0));
      setPaintLayerRect(paintLayers[i], seg.rectX, seg.rectY, seg.rectWidth, seg.rectHeight);
    }
    if (seg.image != nullptr)
      requestImagePrepare(seg.prepared, seg.image, seg.color, false, seg.hasRect, seg.opacity);
  }
  return true;
}

void CLevelMeter::paint(const CPaintContext& context) {
  if (context.target == nullptr)
    return;
  for (int32_t i = 0; i < segments.count(); ++i) {
    const CLevelMeterSegment& seg = segments[i];
    const int32_t layer = seg.hasRect && i < paintLayers.count() ? paintLayers[i] : 1;
    if (seg.image != nullptr) {
      CIntRect clip;
      if (seg.prepared != nullptr && clipRectToSector(layer, context, clip))
        CLinearBitmap::drawSprite(*context.target, *seg.prepared, seg.imageX - context.x, seg.imageY - context.y,
                                  clip);
    } else {
      fillPaintLayer(context, layer, seg.color, 255, seg.opacity);
    }
  }
}

} // namespace orv
