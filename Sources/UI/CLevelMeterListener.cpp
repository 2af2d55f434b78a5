#include "UI/CLevelMeterListener.h"

#include <cmath>

#include "Audio/CAudioVizDataMeter.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CIntervalTimer.h"
#include "UI/CLevelMeterListenerOwner.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CValueList.h"
#include "UI/CVizExchange.h"

namespace orv {

namespace {

constexpr double kDbFactor = 8.685889638065037;

double toDb(double v) noexcept {
  return std::log(std::fabs(v) + 1e-15) * kDbFactor;
}

template <class T>
void resizeFilled(CArray<T>& a, int32_t n, const T& fill) {
  const int32_t old = a.count();
  a.setCount(n);
  for (int32_t i = old; i < n; ++i)
    a[i] = fill;
}

} // namespace

CLevelMeterListener::~CLevelMeterListener() = default;

CObject* CLevelMeterListener::create() {
  return new CLevelMeterListener();
}

void CLevelMeterListener::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, "audio-channels-list-update", CLevelMeterListener, onAudioChannelsListUpdate);
  ORV_BIND_EVENT(info, "group-per-channel-list-update", CLevelMeterListener, onGroupPerChannelListUpdate);
  ORV_BIND_EVENT(info, "update-timer", CLevelMeterListener, onUpdateTimer);
}

double CLevelMeterListener::nowSeconds() noexcept {
  return double(CIntervalTimer::now()) * 1e-9;
}

CError* CLevelMeterListener::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  owner = nullptr;
  if (CError* err = findObjectChecked(owner, CString("^")))
    return ORV_ERROR(err, getFullName());
  groupSelector.init(this, CString(), CString(), nullptr, CString("group-selector"));
  floorValue = 0.0;
  isBandCountFixed = false;
  vizName = getAttrString("viz-name");
  inactiveTimeout = getAttrDouble("inactive-timeout");
  if (!std::isfinite(inactiveTimeout))
    inactiveTimeout = 0.0;
  initBandCount = getAttrInt("init-band-count");
  if (initBandCount < 0 || initBandCount > kMaxIndex)
    initBandCount = 0;
  isRawMode = getAttrBool("is-raw-mode");
  isIgnoreAllChannelMeters = getAttrBool("is-ignore-all-channel-meters");
  if (vizName.isEmpty())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CLevelMeterListener_init_NoVizName Visual object name is not defined.");
  vizExchange.init(this, CString("ui.viz-exchange"), CString(), nullptr, CString());
  if (CVizExchange* exchange = vizExchange.get())
    exchange->addListener(this, vizName, -1, -1, -1);
  if (inactiveTimeout > 0.01 && timer == nullptr) {
    CAttrMap params;
    params.entry(CString("interval")).setReal(inactiveTimeout);
    CObject* made = nullptr;
    CError* err = createChild(made, getAttrString("interval-timer-tag"), CString("update-timer"), true, &params,
                              nullptr);
    if (err != nullptr) {
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    timer = made;
    listenObject(made->getFullName(), CString("tick"), CString("update-timer"));
  }
  return nullptr;
}

CError* CLevelMeterListener::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  const CString update("group-per-channel-list-update");
  groupPerChannelList.listenEvent(CString("values-changed"), update);
  groupPerChannelList.init(this, CString(".group-per-channel-values"), update, nullptr, CString());
  return nullptr;
}

void CLevelMeterListener::detach() {
  if (CVizExchange* exchange = vizExchange.get())
    exchange->removeListener(this, vizName);
  CObject::detach();
}

void CLevelMeterListener::subscribeList(CValueList* list) {
  if (list != nullptr)
    listenObject(list->getFullName(), CString("values-changed"), CString("audio-channels-list-update"));
}

void CLevelMeterListener::bindOwner(int32_t index, CValueList* channels, CValueList* inLabels) {
  ownerIndex = index;
  channelList = channels;
  inChannelLabels = inLabels;
  subscribeList(channels);
  subscribeList(inLabels);
  if (channels != nullptr || inLabels != nullptr || initBandCount > 0)
    resetLevels();
}

int32_t CLevelMeterListener::activeGroup() {
  CParamGroupSelector* selector = groupSelector.get();
  return selector != nullptr ? selector->getActiveGroup() : -1;
}

int32_t CLevelMeterListener::displayedChannel(int32_t c, int32_t n) const {
  if (channelList == nullptr)
    return c < n ? c : -1;
  CString text;
  text.setLength(1, false);
  text.setCharAt(0, uint32_t(49 + c));
  for (int32_t i = 0; i < n && i < channelList->titles.count(); ++i)
    if (*channelList->titles[i] == text)
      return i;
  return -1;
}

void CLevelMeterListener::handleRecord(const CString& name, const CAudioVizData& record) {
  if (isFrozen || owner == nullptr || name != vizName || record.kind != CAudioVizData::kMeter)
    return;
  const auto& meter = static_cast<const CAudioVizDataMeter&>(record);
  const int32_t active = activeGroup();
  if (active >= 0 && meter.group != active && (isIgnoreAllChannelMeters || !owner->getAlwaysShowAllChannels()))
    return;
  int32_t band = meter.element;
  const int32_t single = owner->acceptSingleBand;
  if (single >= 0) {
    if (band != single)
      return;
    band = 0;
  }
  const int32_t c = meter.channel;
  if (c < 0 || c >= kMaxIndex || band < 0 || band >= kMaxIndex)
    return;
  const int32_t n = channelList != nullptr ? channelList->values.count()
                                           : (channelCount() > c + 1 ? channelCount() : c + 1);
  setChannelCount(n);
  const double now = nowSeconds();
  const int32_t i = displayedChannel(c, n);
  if (i < 0)
    return;
  if (isRawMode) {
    owner->rawValue(ownerIndex, i, meter.time, meter.averageLevel, meter.peakLevel);
    return;
  }
  if (band >= bandCount()) {
    if (isBandCountFixed)
      return;
    setBandCount(band + 1, false);
  }
  CArray<double>& peaks = channelBandPeaks[i];
  CArray<double>& levels = channelBandLevels[i];
  if (peaks.count() < band + 1)
    resizeFilled(peaks, band + 1, 0.0);
  if (levels.count() < band + 1)
    resizeFilled(levels, band + 1, 0.0);
  peaks[band] = meter.peakLevel;
  levels[band] = meter.averageLevel;
  bandDirty[band] = 1;
  channelFresh[i] = 1;
  channelTime[i] = now;
  bandFresh[band] = 1;
  bandTime[band] = now;
  double p = 0.0, l = 0.0;
  if (combineChannel(i, p, l)) {
    const bool raw = owner->isRawData();
    channelPeakDb[i] = raw ? p : toDb(p);
    channelLevelDb[i] = raw ? l : toDb(l);
    if (ownerIndex >= 0)
      owner->levelValue(ownerIndex, i, meter.time);
  }
  if (ownerIndex >= 0) {
    updateDirtyBands(meter.time);
    tellArrived();
  }
}

void CLevelMeterListener::tellArrived() {
  if (CError* err = owner->levelsArrived())
    logAndRelease(ORV_ERROR(err, getFullName()));
}

bool CLevelMeterListener::combine(int32_t mode, const double* values, int32_t count, double& out) const {
  if (count <= 0) {
    out = floorValue;
    return false;
  }
  double r = 0.0;
  switch (mode) {
  case CLevelMeterListenerOwner::kMax:
    r = -1e15;
    for (int32_t i = 0; i < count; ++i)
      r = values[i] > r ? values[i] : r;
    break;
  case CLevelMeterListenerOwner::kMin:
    r = 1e15;
    for (int32_t i = 0; i < count; ++i)
      r = values[i] < r ? values[i] : r;
    break;
  case CLevelMeterListenerOwner::kAvg:
    for (int32_t i = 0; i < count; ++i)
      r += values[i];
    r /= count;
    break;
  case CLevelMeterListenerOwner::kRms:
    for (int32_t i = 0; i < count; ++i)
      r += values[i] * values[i];
    r = std::sqrt(r / count);
    break;
  default:
    for (int32_t i = 0; i < count; ++i)
      r += values[i];
    break;
  }
  out = r;
  return true;
}

bool CLevelMeterListener::combineChannel(int32_t channel, double& peak, double& level) const {
  peak = level = floorValue;
  if (owner == nullptr || channel < 0 || channel >= channelFresh.count() || !channelFresh[channel])
    return false;
  const CArray<double>& peaks = channelBandPeaks[channel];
  const CArray<double>& levels = channelBandLevels[channel];
  CArray<double> p, l;
  for (int32_t b = 0; b < bandFresh.count(); ++b)
    if (bandFresh[b] && b < peaks.count() && b < levels.count()) {
      p.add(peaks[b]);
      l.add(levels[b]);
    }
  const bool hasPeak = combine(owner->comboModePeak, p.items(), p.count(), peak);
  const bool hasLevel = combine(owner->comboMode, l.items(), l.count(), level);
  return hasPeak && hasLevel;
}

bool CLevelMeterListener::combineBand(int32_t band, double& peak, double& level) const {
  peak = level = floorValue;
  if (owner == nullptr || band < 0)
    return false;
  CArray<double> p, l;
  for (int32_t c = 0; c < channelFresh.count(); ++c)
    if (channelFresh[c] && band < channelBandPeaks[c].count() && band < channelBandLevels[c].count()) {
      p.add(channelBandPeaks[c][band]);
      l.add(channelBandLevels[c][band]);
    }
  const bool hasPeak = combine(owner->comboModePeak, p.items(), p.count(), peak);
  const bool hasLevel = combine(owner->comboMode, l.items(), l.count(), level);
  return hasPeak && hasLevel;
}

void CLevelMeterListener::updateDirtyBands(double time) {
  for (int32_t b = 0; b < bandDirty.count(); ++b) {
    double p = 0.0, l = 0.0;
    if (!bandDirty[b] || !combineBand(b, p, l))
      continue;
    bandPeak[b] = p;
    bandLevel[b] = l;
    bandDirty[b] = 0;
    owner->levelData(ownerIndex, b, time);
  }
}

bool CLevelMeterListener::getLevelDb(int32_t channel, bool isPeak, double& out) const {
  if (channel < 0 || channel >= channelCount()) {
    out = kSilenceDb;
    return false;
  }
  out = isPeak ? channelPeakDb[channel] : channelLevelDb[channel];
  return channelFresh[channel] != 0;
}

bool CLevelMeterListener::setChannelCount(int32_t n) {
  if (n < 0)
    n = 0;
  if (n == channelCount())
    return false;
  resizeFilled(channelFresh, n, uint8_t(0));
  resizeFilled(channelTime, n, 0.0);
  resizeFilled(channelPeakDb, n, kSilenceDb);
  resizeFilled(channelLevelDb, n, kSilenceDb);
  channelBandPeaks.setCount(n);
  channelBandLevels.setCount(n);
  if (owner != nullptr) {
    owner->isLayoutChanged = true;
    owner->channelCountChanged(ownerIndex);
  }
  return true;
}

void CLevelMeterListener::setBandCount(int32_t n, bool impose) {
  if (n < 0)
    n = 0;
  if (n > kMaxIndex)
    n = kMaxIndex;
  resizeFilled(bandFresh, n, uint8_t(0));
  resizeFilled(bandTime, n, 0.0);
  resizeFilled(bandPeak, n, floorValue);
  resizeFilled(bandLevel, n, floorValue);
  resizeFilled(bandDirty, n, uint8_t(1));
  if (impose) {
    initBandCount = n;
    isBandCountFixed = true;
  }
  if (owner != nullptr)
    owner->isLayoutChanged = true;
}

void CLevelMeterListener::clearLevels() {
  for (int32_t b = 0; b < bandCount(); ++b) {
    bandPeak[b] = bandLevel[b] = floorValue;
    bandFresh[b] = 0;
    bandDirty[b] = 0;
  }
  for (int32_t c = 0; c < channelBandPeaks.count(); ++c) {
    channelBandPeaks[c].clear();
    channelBandLevels[c].clear();
  }
}

void CLevelMeterListener::resetLevels() {
  if (isFrozen)
    return;
  isBandCountFixed = false;
  for (uint8_t& f : bandFresh)
    f = 0;
  for (uint8_t& f : channelFresh)
    f = 0;
  if (channelList != nullptr)
    setChannelCount(channelList->values.count());
  setBandCount(initBandCount, false);
  clearLevels();
  if (owner == nullptr || ownerIndex < 0)
    return;
  if (isRawMode) {
    owner->rawValue(ownerIndex, -1, 0.0, 0.0, 0.0);
    return;
  }
  owner->levelValue(ownerIndex, -1, 0.0);
  owner->levelData(ownerIndex, -1, -1.0);
  tellArrived();
}

CError* CLevelMeterListener::onAudioChannelsListUpdate() {
  resetLevels();
  return nullptr;
}

CError* CLevelMeterListener::onUpdateTimer() {
  if (inactiveTimeout < 0.01)
    return nullptr;
  CVizExchange* exchange = vizExchange.get();
  if (exchange == nullptr || !exchange->isVizActive())
    return nullptr;
  const double now = nowSeconds();
  bool expired = false, anyFresh = false;
  for (int32_t b = 0; b < bandCount(); ++b) {
    if (bandFresh[b] && now - bandTime[b] >= inactiveTimeout) {
      bandFresh[b] = 0;
      expired = true;
    }
    anyFresh = anyFresh || bandFresh[b];
  }
  if (expired && !anyFresh && ownerIndex >= 0 && owner != nullptr) {
    owner->levelData(ownerIndex, -1, -1.0);
    if (CError* err = owner->levelsArrived())
      return ORV_ERROR(err, getFullName());
  }
  expired = anyFresh = false;
  for (int32_t c = 0; c < channelCount(); ++c) {
    if (channelFresh[c] && now - channelTime[c] >= inactiveTimeout) {
      channelFresh[c] = 0;
      expired = true;
    }
    anyFresh = anyFresh || channelFresh[c];
  }
  if (expired && !anyFresh)
    resetLevels();
  return nullptr;
}

CError* CLevelMeterListener::onGroupPerChannelListUpdate() {
  CValueList* list = groupPerChannelList.get();
  if (list == nullptr)
    return nullptr;
  groupPerChannel.clear();
  for (int32_t i = 0; i < list->titles.count(); ++i) {
    bool ok = false;
    const int32_t g = list->titles[i]->toInt(0, &ok);
    if (ok && g >= 0)
      groupPerChannel.add(g);
  }
  if (owner == nullptr)
    return nullptr;
  owner->channelGroupsChanged();
  if (!isIgnoreAllChannelMeters && owner->getAlwaysShowAllChannels())
    return nullptr;
  const int32_t active = activeGroup();
  bool cleared = false;
  for (int32_t k = 0; k < groupPerChannel.count() && k < channelCount(); ++k)
    if (groupPerChannel[k] != active && channelFresh[k]) {
      channelFresh[k] = 0;
      cleared = true;
    }
  if (cleared && ownerIndex >= 0)
    owner->levelData(ownerIndex, -1, 0.0);
  return nullptr;
}

void CLevelMeterListener::setFrozen(bool frozen) {
  isFrozen = frozen;
  if (!frozen)
    resetLevels();
}

} // namespace orv
