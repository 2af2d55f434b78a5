#include "UI/Controls/CLevelMeter.h"

#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CColorTable.h"
#include "UI/CMinMax.h"
#include "UI/CUIParam.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CViewColorSlot.h"
#include "UI/IViewWindowSink.h"
#include "UI/Controls/CControlCreator.h"
#include "UI/Controls/CRuler.h"

namespace orv {

namespace {

constexpr double kEps = 2.2204461e-16;

double toDb(double v) noexcept {
  return std::log(std::fabs(v) + 1e-15) * 8.685889638065037;
}

template <class T>
void growFilled(CArray<T>& a, int32_t n, const T& fill) {
  const int32_t old = a.count();
  if (n <= old)
    return;
  a.setCount(n);
  for (int32_t i = old; i < n; ++i)
    a[i] = fill;
}

} // namespace

CLevelMeter::~CLevelMeter() = default;

CObject* CLevelMeter::create() {
  return CControlCreator<CLevelMeter>::create();
}

void CLevelMeter::registerEvents(CClassInfo* info) {
  CLevelMeterBase::registerEvents(info);
  ORV_BIND_ATTR(info, "is-density-mode", CLevelMeter, attrDensityMode);
  ORV_BIND_ATTR(info, "is-flat", CLevelMeter, attrFlat);
  ORV_BIND_EVENT(info, "min-max-update", CLevelMeter, onMinMaxUpdate);
  ORV_BIND_EVENT_DATA(info, "show-ruler-channels", CLevelMeter, onShowRulerChannels);
}

CError* CLevelMeter::init() {
  if (CError* err = CLevelMeterBase::init())
    return ORV_ERROR(err, getFullName());
  rulerChannels.init(this, CString(), CString(), nullptr, CString("ruler-channels"));
  rulerCorrFreqs.init(this, CString(), CString(), nullptr, CString("ruler-corr-freqs"));
  rulerScale.init(this, CString(), CString(), nullptr, CString("ruler-scale"));
  rulerScale.isRequired = true;
  isRangeValid = false;
  lampGridOffset = 0;
  paletteStamp = 0.0;
  isDensityMode = isFlat = movedSinceLeftPress = movedSinceRightPress = false;
  rangeMin = 0.0;
  rangeSpan = -1.0;
  zeroPosition = redPosition = yellowPosition = 0.0;
  lampCount = 1;
  peakTime = 1.0;
  lastLampLength = 0;
  isHalfLampMargin = getAttrBool("is-half-lamp-margin");
  isMinimal = getAttrBool("is-minimal");
  isMirroredZones = getAttrBool("is-mirrored-zones");
  isPeakShown = getAttrBool("is-peak-shown");
  isUpdateRulerScale = getAttrBool("is-update-ruler-scale");
  isVertical = getAttrBool("is-vertical");
  rulerLabelSize = getAttrDouble("ruler-label-size");
  zoneRed = getAttrDouble("zone-red");
  zoneYellow = getAttrDouble("zone-yellow");
  isAxisForward = isVertical ? isInvertedAttr : !isInvertedAttr;
  isDensityMode = getAttrBool("is-density-mode");
  clearAllListeners();
  for (int32_t v = 0; v < 2; ++v) {
    lampShapes[v].reset();
    barImages[v].reset();
    lampPixels[v].clear();
    lampPixelWidth[v] = lampPixelHeight[v] = 0;
  }
  lampImageWidth = lampImageHeight = 0;
  static const char* const names[] = {"Peak", "PeakRed", "Threshold", "Zone1", "Zone2", "Zone3"};
  CColorTable& table = getColorSlot()->getTable();
  for (int32_t i = 0; i < 6; ++i)
    if (table.count() <= i || table.slotName(i) != names[i])
      setColorSlotName(i, CString(names[i]));
  return nullptr;
}

CError* CLevelMeter::initChilds() {
  if (CError* err = CLevelMeterBase::initChilds())
    return ORV_ERROR(err, getFullName());
  minMax.listenEvent(CString("min-max-update"), CString("min-max-update"));
  minMax.init(this, CString(), CString(), nullptr, CString("min-max"));
  minMax.isRequired = true;
  updateMinMax();
  return nullptr;
}

void CLevelMeter::clearAllListeners() {
  for (CLevelMeterListener* listener : listeners)
    listener->clearLevels();
  levelValue(0, -1, 0.0);
}

int32_t CLevelMeter::displayChannelCount() const noexcept {
  if (isMinimal)
    return 1;
  if (listeners.isEmpty())
    return 0;
  return isMultibandAttr ? listeners[0]->bandCount() : listeners[0]->channelCount();
}

double CLevelMeter::alongSize() const noexcept {
  const CIntRect& r = getArea().getPixelRect();
  return double(isVertical ? r.height : r.width);
}

double CLevelMeter::acrossSize() const noexcept {
  const CIntRect& r = getArea().getPixelRect();
  return double(isVertical ? r.width : r.height);
}

CError* CLevelMeter::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CLevelMeterBase::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  isLayoutChanged = true;
  if (isUpdateRulerScale) {
    if (CError* err = updateLamps())
      return ORV_ERROR(err);
    if (CError* err = updateRuler())
      return ORV_ERROR(err);
  }
  return nullptr;
}

CError* CLevelMeter::meterLevelsArrived() {
  if (CError* err = CLevelMeterBase::meterLevelsArrived())
    return ORV_ERROR(err);
  invalidate();
  return nullptr;
}

void CLevelMeter::meterParamRegistered(CUIParam* param) {
  const CString name = param->getShortName();
  if (name == "ui-param-zone-red")
    zoneRedParam = param;
  else if (name == "ui-param-zone-yellow")
    zoneYellowParam = param;
  else if (name == "ui-param-peaktime")
    peakTimeParam = param;
  else
    CLevelMeterBase::meterParamRegistered(param);
}

CError* CLevelMeter::meterParamValuesChanged(CUIParam* param) {
  if (CError* err = CLevelMeterBase::meterParamValuesChanged(param))
    return ORV_ERROR(err);
  if (param == nullptr)
    return nullptr;
  const double v = param->isActive() ? param->getValue(0)[0] : 0.0;
  if (param == peakTimeParam) {
    peakTime = v;
  } else if (param == zoneRedParam || param == zoneYellowParam) {
    (param == zoneRedParam ? zoneRed : zoneYellow) = v;
    isLayoutChanged = true;
    invalidate();
  }
  return nullptr;
}

CError* CLevelMeter::attrDensityMode(CAttrValue& value) {
  bool on = false;
  if (!value.getBool(on))
    on = false;
  isDensityMode = on;
  clearAllListeners();
  return nullptr;
}

CError* CLevelMeter::attrFlat(CAttrValue& value) {
  bool on = false;
  if (!value.getBool(on))
    on = false;
  if (on == isFlat)
    return nullptr;
  isFlat = on;
  clearAllListeners();
  if (getState() >= 3)
    isLayoutChanged = true;
  return nullptr;
}

CError* CLevelMeter::onMinMaxUpdate() {
  updateMinMax();
  if (CError* err = meterLevelsArrived())
    return ORV_ERROR(err, getFullName());
  if (CViewAreaGraph* graph = getAreaGraph())
    graph->queueChanged(&area);
  return nullptr;
}

CError* CLevelMeter::onShowRulerChannels(CAttrMap& data) {
  CRuler* ruler = rulerChannels.get();
  if (ruler == nullptr)
    return nullptr;
  const bool hidden = readEventBool(data, "is-hidden");
  if (ruler->getAttrBool("is-hidden") == hidden && ruler->getAttributes().findValue("is-hidden") != nullptr)
    return nullptr;
  CAttrValue value;
  value.setBool(hidden);
  if (CError* err = ruler->setAttrValue(CString("is-hidden"), value, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- arrivals

void CLevelMeter::clearDensity() {
  arrivalInterval.clear();
  lastArrival.clear();
  previousLevel.clear();
  histograms.clear();
  invalidate();
}

CArray<double>& CLevelMeter::histogramOf(int32_t channel) {
  if (histograms.count() <= channel)
    histograms.setCount(channel + 1);
  return histograms[channel];
}

void CLevelMeter::levelData(int32_t listener, int32_t band, double time) {
  if (!isDensityMode || !isMultibandAttr)
    return;
  if (band < 0) {
    clearDensity();
    return;
  }
  if (listener < 0 || listener >= listeners.count() || band >= CLevelMeterListener::kMaxIndex)
    return;
  const CLevelMeterListener* l = listeners[listener];
  double v = -300.0;
  bool present = false;
  if (band < l->bandLevel.count()) {
    v = isRawDataAttr ? l->bandLevel[band] : toDb(l->bandLevel[band]);
    present = band < l->bandFresh.count() && l->bandFresh[band] != 0;
  }
  updateDensity(band, present, v);
  updatePeakTime(band, time);
}

void CLevelMeter::levelValue(int32_t listener, int32_t channel, double time) {
  if (!isDensityMode || isMultibandAttr)
    return;
  if (channel < 0) {
    clearDensity();
    return;
  }
  if (listener < 0 || listener >= listeners.count() || channel >= CLevelMeterListener::kMaxIndex)
    return;
  double v = -300.0;
  const bool present = listeners[listener]->getLevelDb(channel, false, v);
  updateDensity(channel, present, v);
  updatePeakTime(channel, time);
}

void CLevelMeter::updateDensity(int32_t c, bool present, double v) {
  if (!isDensityMode || c < 0)
    return;
  CArray<double>& bins = histogramOf(c);
  if (bins.count() != lampCount) {
    bins.setCount(lampCount);
    for (double& b : bins)
      b = 0.0;
  }
  const double dt = c < arrivalInterval.count() ? arrivalInterval[c] : 0.0;
  const double t = peakTime;
  if (t > 0.0 && std::isfinite(t)) {
    const double decay = std::exp2(-3.321928094887362 * dt / t);
    for (double& b : bins)
      b *= decay;
  }
  if (!present)
    return;
  growFilled(previousLevel, c + 1, v);
  const double p = previousLevel[c];
  previousLevel[c] = v;
  CLampSpan span = getLampSpan(v, p);
  if (isFlat && std::abs(span.i1 - span.i0) > 1)
    span.i0 += 1;
  const double k = t > 0.0 && std::isfinite(t) ? dt * (isFlat ? 12.0 : 9.0) / std::sqrt(t) : 0.0;
  for (int32_t i = span.i0; i <= span.i1; ++i) {
    const double w = i == span.i0 ? span.w0 : (i == span.i1 ? span.w1 : 1.0);
    if (i >= 0 && i < bins.count())
      bins[i] += w * k;
  }
}

CLevelMeter::CLampSpan CLevelMeter::getLampSpan(double a, double b) const {
  CLampSpan span;
  CRuler* ruler = const_cast<CTarget<CRuler*>&>(rulerScale).get();
  const double len = lampLength();
  if (ruler == nullptr || len <= 0.0)
    return span;
  const bool inverted = !isAxisForward && !isZerobaseAttr;
  const double pa = ruler->scale.valueToPosition(inverted, false, a);
  const double pb = ruler->scale.valueToPosition(inverted, false, b);
  double fa = 0.0, fb = 0.0;
  if (isZerobaseAttr) {
    const double z = ruler->scale.valueToPosition(false, false, 0.0);
    const double ea = isAxisForward ? (pa - z) / len : (z - pa) / len;
    const double eb = isAxisForward ? (pb - z) / len : (z - pb) / len;
    fa = (lampCount - 1) * zeroPosition + ea;
    fb = (lampCount - 1) * zeroPosition + eb;
  } else {
    fa = pa / len - (isFlat ? 0.0 : 0.5);
    fb = pb / len - (isFlat ? 0.0 : 0.5);
  }
  double hi = fa > fb ? fa : fb;
  double lo = fa > fb ? fb : fa;
  // Far outside the meter nothing but the clamped ends matter.
  hi = std::fmax(-1e6, std::fmin(1e6, std::isfinite(hi) ? hi : 0.0));
  lo = std::fmax(-1e6, std::fmin(1e6, std::isfinite(lo) ? lo : 0.0));
  span.i0 = int32_t(std::floor(lo));
  span.w0 = 1.0 - (lo - std::floor(lo));
  span.i1 = int32_t(std::floor(hi)) + 1;
  span.w1 = hi - std::floor(hi);
  return span;
}

void CLevelMeter::updatePeakTime(int32_t c, double t) {
  if (c < 0)
    return;
  double te = t;
  if (!(t >= 0.0)) {
    IViewWindowSink* sink = getSink();
    te = sink != nullptr ? sink->getClock() : 0.0;
  }
  growFilled(lastArrival, c + 1, t);
  growFilled(arrivalInterval, c + 1, 0.0);
  const double last = lastArrival[c];
  if (std::fabs(te - last) > (std::fabs(last) + std::fabs(te)) * kEps) {
    arrivalInterval[c] = te - last;
    lastArrival[c] = te;
  }
}

} // namespace orv
