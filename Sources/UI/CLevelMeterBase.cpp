#include "UI/CLevelMeterBase.h"

#include <cmath>
#include <cstdio>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/AttrReaders.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/Controls/CRulerScale.h"

namespace orv {

namespace {

double toDb(double v) noexcept {
  return std::log(std::fabs(v) + 1e-15) * 8.685889638065037;
}

} // namespace

CLevelMeterBase::~CLevelMeterBase() = default;

void CLevelMeterBase::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "accept-single-band", CLevelMeterBase, attrAcceptSingleBand);
  ORV_BIND_EVENT_DATA(info, "freeze", CLevelMeterBase, onFreeze);
  ORV_BIND_EVENT(info, "group-change", CLevelMeterBase, onGroupChange);
}

CError* CLevelMeterBase::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  groupSelector.listenEvent(CString("group-change"), CString("group-change"));
  groupSelector.init(this, CString(), CString(), nullptr, CString("group-selector"));
  acceptSingleBand = getAttrInt("accept-single-band");
  isAlwaysShowAllChannelsAttr = getAttrBool("is-always-show-all-channels");
  isExportPeaks = getAttrBool("is-export-peaks");
  isInvertedAttr = getAttrBool("is-inverted");
  isMultibandAttr = getAttrBool("is-multiband-display");
  isRawDataAttr = getAttrBool("is-raw-data");
  isSurroundCombo = getAttrBool("is-surround-combo");
  hasThresholdBridge = !getAttrString("threshold-bridge").isEmpty();
  isThresholdInverse = getAttrBool("is-threshold-inverse");
  isZerobaseAttr = getAttrBool("is-zerobase");
  outFormat = getAttrString("out-format");
  if (outFormat.isWide() || !CRulerScale::isValidFormat(outFormat)) {
    CString bad = outFormat;
    outFormat = CString();
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CLevelMeterBase_init_BadOutFormat Invalid 'out-format' value '%1'.", bad);
  }
  isAlwaysShowAllChannels = isAlwaysShowAllChannelsAttr;
  outValueList.init(this, CString(), CString(), nullptr, CString("out-value-list"));
  return nullptr;
}

CError* CLevelMeterBase::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  CValueList* channels = nullptr;
  CValueList* inLabels = nullptr;
  const bool routing = getAttrBool("use-channel-routing");
  if (routing) {
    if (CError* err = findObjectByAttr(channels, "audio-channels-list", true))
      return ORV_ERROR(err, getFullName());
    if (CError* err = findObjectByAttr(inLabels, "audio-in-channel-labels", true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = initOwner(channels, inLabels))
    return ORV_ERROR(err, getFullName());
  if (routing)
    if (CError* err = findObjectByAttr(channelNames, "audio-channels-names", true))
      return ORV_ERROR(err, getFullName());
  updateThresholds();
  if (listeners.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CLevelMeterBase_init_NoListeners At least one listener object is required.");
  if (corrFreqsParam != nullptr)
    if (CError* err = meterParamValuesChanged(corrFreqsParam))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CLevelMeterBase::initOwner(CValueList* channelList, CValueList* inChannelLabels) {
  isLayoutChanged = true;
  const int32_t level = comboCode(getAttrString("combo-mode"));
  if (level < 0)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CLevelMeterBase_init_InvalidComboMode Invalid combo mode.");
  const int32_t peak = comboCode(getAttrString("combo-mode-peak"));
  if (peak < 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CLevelMeterBase_init_InvalidComboModePeak Invalid peak combo mode.");
  comboMode = level;
  comboModePeak = peak;
  listeners.clear();
  for (int32_t i = 0; i < getChildCount(); ++i)
    if (auto* listener = dynamic_cast<CLevelMeterListener*>(getChild(i))) {
      listeners.add(listener);
      listener->bindOwner(listeners.count() - 1, channelList, inChannelLabels);
    }
  return nullptr;
}

void CLevelMeterBase::detach() {
  logAndRelease(releaseFreezeSource());
  CView::detach();
}

CError* CLevelMeterBase::releaseFreezeSource() {
  if (CObject* source = freezeSource.get())
    if (CError* err = source->setAttrInt(CString("is-active"), 0, true))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CString CLevelMeterBase::formatLevel(double x) const {
  if (!(x >= kInfBelow))
    return CString("-inf");
  char text[64];
  std::snprintf(text, sizeof text, outFormat.narrowData(), x);
  text[31] = 0;
  if (text[0] == '-') {
    bool zero = text[1] != 0;
    for (const char* p = text + 1; *p != 0; ++p)
      zero = zero && (*p == '0' || *p == '.');
    if (zero)
      return CString(text + 1);
  }
  return CString(text);
}

CError* CLevelMeterBase::exportLevels() {
  CValueList* list = outValueList.get();
  if (list == nullptr || listeners.isEmpty())
    return nullptr;
  const CLevelMeterListener* first = listeners[0];
  const int32_t n = first->channelCount();
  CStringArray texts;
  for (int32_t i = 0; i < n; ++i) {
    double v = 0.0;
    int32_t source = first->getLevelDb(i, isExportPeaks, v) ? i : -1;
    if (source < 0 && i < first->groupPerChannel.count()) {
      for (int32_t j = 0; j < n && source < 0; ++j) {
        double w = 0.0;
        if (j != i && j < first->groupPerChannel.count() &&
            first->groupPerChannel[j] == first->groupPerChannel[i] && first->getLevelDb(j, isExportPeaks, w)) {
          source = j;
          v = w;
        }
      }
    }
    texts.add(source >= 0 ? formatLevel(v) : CString());
  }
  return list->setValues(texts);
}

CError* CLevelMeterBase::meterLevelsArrived() {
  if (CError* err = exportLevels())
    return ORV_ERROR(err, getFullName());
  double peak = 0.0, sumSquares = 0.0, sum = 0.0;
  int32_t joined = 0;
  if (!listeners.isEmpty()) {
    const CLevelMeterListener* first = listeners[0];
    for (int32_t c = 0; c < first->channelCount(); ++c) {
      double weight = 1.0;
      if (isSurroundCombo && channelNames != nullptr && c < channelNames->titles.count()) {
        const CString name = channelNames->titles[c]->toLower();
        if (name == "lfe")
          continue;
        if (name == "ls" || name == "rs")
          weight = 1.41;
      }
      double p = 0.0, l = 0.0;
      if (!first->combineChannel(c, p, l))
        continue;
      if (joined == 0)
        peak = p;
      else if (comboModePeak == kMin)
        peak = p < peak ? p : peak;
      else
        peak = p > peak ? p : peak;
      sumSquares += weight * l * l;
      sum += l;
      ++joined;
    }
  }
  double level = 0.0;
  if (joined > 0)
    level = comboMode == kRms ? std::sqrt(sumSquares / joined) : sum / joined;
  sumPeak = isRawDataAttr ? peak : toDb(peak);
  sumValue = isRawDataAttr ? level : toDb(level);
  if (CError* err = setAttrString(CString("sum-peak"), formatLevel(sumPeak), true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrString(CString("sum-value"), formatLevel(sumValue), true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CLevelMeterBase::updateThresholds() {
  if (!hasThresholdBridge || listeners.isEmpty())
    return;
  thresholds.clear();
  invalidate();
  const int32_t element = acceptSingleBand > 0 ? acceptSingleBand : 0;
  if (thresholdEnabledParam != nullptr && thresholdEnabledParam->getValue(element)[0] < 0.5)
    return;
  currentThreshold = 0;
  if (thresholdParam == nullptr)
    return;
  const int32_t active = groupSelector.get() != nullptr ? groupSelector.get()->getActiveGroup() : -1;
  const CArray<int32_t>& groups = listeners[0]->groupPerChannel;
  for (int32_t n = 0; n < groups.count(); ++n) {
    CString text;
    thresholdParam->formatValue(element, text, 0, groups[n]);
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
      v = 0.0;
    thresholds[n] = isThresholdInverse ? -v : v;
    if (groups[n] == active)
      currentThreshold = n;
  }
}

void CLevelMeterBase::meterParamRegistered(CUIParam* param) {
  const CString name = param->getShortName();
  if (name == "ui-param-corr-freqs")
    corrFreqsParam = param;
  else if (name == "ui-param-show-all-channels")
    showAllChannelsParam = param;
  else if (name == "ui-param-threshold")
    thresholdParam = param;
  else if (name == "ui-param-threshold-enabled")
    thresholdEnabledParam = param;
}

CError* CLevelMeterBase::meterParamValuesChanged(CUIParam* param) {
  if (param == nullptr)
    return nullptr;
  if (param == corrFreqsParam) {
    const int32_t n = param->getElementCount();
    for (CLevelMeterListener* listener : listeners) {
      if (isMultibandAttr)
        listener->setBandCount(n, true);
      else
        listener->setChannelCount(n);
    }
    updateThresholds();
  } else if (param == showAllChannelsParam) {
    if (!isAlwaysShowAllChannelsAttr)
      isAlwaysShowAllChannels = param->getValue(0)[0] >= 0.5;
  } else if (param == thresholdParam || param == thresholdEnabledParam) {
    updateThresholds();
  }
  return nullptr;
}

CError* CLevelMeterBase::attrAcceptSingleBand(CAttrValue& value) {
  int32_t v = 0;
  if (!value.getInt(v))
    v = 0;
  acceptSingleBand = v;
  updateThresholds();
  return nullptr;
}

CError* CLevelMeterBase::onFreeze(CAttrMap& data) {
  CString path;
  data.getText("source", path);
  freezeSource.init(this, path, CString(), nullptr, CString());
  const bool state = readEventBool(data, "state");
  for (CLevelMeterListener* listener : listeners)
    listener->setFrozen(!state);
  return nullptr;
}

CError* CLevelMeterBase::onGroupChange() {
  if (CError* err = releaseFreezeSource())
    return ORV_ERROR(err);
  for (CLevelMeterListener* listener : listeners)
    listener->setFrozen(false);
  updateThresholds();
  return nullptr;
}

} // namespace orv
