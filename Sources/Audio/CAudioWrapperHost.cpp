// Host services of the plug-in instance: state, editor size, host
// information, the data provider and host edit gestures.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioWrapper.h"
#include "Audio/CParamInterfaceBaseConnector.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"
#include "Core/CWriteSeqBuffer.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

constexpr int32_t kChunkHeaderBytes = 16;

int32_t roundHalfAway(double v) noexcept {
  if (!std::isfinite(v))
    return 0;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

// Element e of group 0, or the defaults row's where the group is shorter.
double elementOf(const CAudioParamStorage& values, int32_t e, double fallback) noexcept {
  if (values.getGroupCount() > 0 && e < values.getElementCount(0))
    return values.getGroup(0)[e];
  const double* d = values.getDefaultElement(e);
  return d != nullptr ? *d : fallback;
}

} // namespace

// --- state

CError* CAudioWrapper::getState(COutputStream& out) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (paramRegistry == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_getState_NotInitialized Instance not initialised.");
  CWriteSeqBuffer record;
  if (CError* err = paramRegistry->acquirePreset(false, -1, -1, record))
    return ORV_ERROR(err);
  CByteArray content;
  record.getData(content);
  if (CError* err = out.writeCompressedData(content, CAudioPreset::kBlockId))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioWrapper::setState(CInputStream& in) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (paramRegistry == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_setState_NotInitialized Instance not initialised.");
  CByteArray content;
  if (CError* err = in.readCompressedData(content, CAudioPreset::kBlockId))
    return ORV_ERROR(err);
  CMemoryReader record(content.data(), content.length());
  // Checked whole before anything is applied.
  if (CError* err = paramRegistry->activatePreset(record, true, -1))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioWrapper::saveChunk(CByteArray& out, bool isPreset, bool withHeader) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (paramRegistry == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_saveChunk_NotInitialized Instance not initialised.");
  CWriteSeqBuffer record;
  CError* err = isPreset ? paramRegistry->acquirePreset(false, -1, -1, record) : paramRegistry->acquireBank(false, record);
  if (err != nullptr)
    return ORV_ERROR(err);
  CByteArray content;
  record.getData(content);
  CWriteSeqBuffer chunk;
  if (withHeader) {
    const uint8_t zeros[kChunkHeaderBytes] = {};
    if (CError* e = chunk.write(zeros, kChunkHeaderBytes))
      return ORV_ERROR(e);
  }
  if (CError* e = chunk.writeCompressedData(content, isPreset ? CAudioPreset::kBlockId : CAudioPresetBank::kBlockId))
    return ORV_ERROR(e);
  chunk.getData(out);
  return nullptr;
}

CError* CAudioWrapper::loadChunk(const uint8_t* data, int32_t size, bool isPreset, bool withHeader) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (paramRegistry == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_loadChunk_NotInitialized Instance not initialised.");
  if (withHeader) {
    if (size <= kChunkHeaderBytes)
      return nullptr;
    data += kChunkHeaderBytes;
    size -= kChunkHeaderBytes;
  }
  if (data == nullptr || size < 0)
    size = 0;
  CMemoryReader in(data, size);
  CByteArray content;
  if (CError* err = in.readCompressedData(content, isPreset ? CAudioPreset::kBlockId : CAudioPresetBank::kBlockId))
    return ORV_ERROR(err);
  CMemoryReader record(content.data(), content.length());
  CError* err = isPreset ? paramRegistry->activatePreset(record, true, -1) : paramRegistry->activateBank(record, true);
  if (err != nullptr)
    return ORV_ERROR(err);
  return nullptr;
}

// --- editor size

double CAudioWrapper::getUIScale() {
  bool ok = false;
  const double scale = CAppDataLocal::instance().loadString(CString("ui-scale"), CString("1.0")).toDouble(&ok);
  // A scale of 0 or less would make every size 0 and divide by zero.
  return ok && std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

void CAudioWrapper::applyMinimum(int32_t& width, int32_t& height) const noexcept {
  const int32_t minWidth = project != nullptr ? project->getAttrInt("min-window-width") : 0;
  const int32_t minHeight = project != nullptr ? project->getAttrInt("min-window-height") : 0;
  if (minWidth <= 0 || minHeight <= 0)
    return;
  width = std::max(width, roundHalfAway(minWidth * uiScale));
  height = std::max(height, roundHalfAway(minHeight * uiScale));
}

bool CAudioWrapper::readWindowSize(int32_t& width, int32_t& height) {
  if (windowSizeParam == nullptr)
    return false;
  CAudioParam::CLock lock(windowSizeParam, nullptr);
  if (windowSizeParam->getInfo() == nullptr)
    return false;
  const CAudioParamStorage& values = windowSizeParam->getValues();
  width = roundHalfAway(elementOf(values, 0, 400.0) * uiScale);
  height = roundHalfAway(elementOf(values, 1, 300.0) * uiScale);
  return true;
}

void CAudioWrapper::initEditorSize() {
  uiScale = getUIScale();
  int32_t width = roundHalfAway(400.0 * uiScale);
  int32_t height = roundHalfAway(300.0 * uiScale);
  readWindowSize(width, height);
  applyMinimum(width, height);
  editorWidth = width;
  editorHeight = height;
}

bool CAudioWrapper::getMinEditorSize(int32_t& width, int32_t& height) {
  const int32_t minWidth = project != nullptr ? project->getAttrInt("min-window-width") : 0;
  const int32_t minHeight = project != nullptr ? project->getAttrInt("min-window-height") : 0;
  if (minWidth <= 0 || minHeight <= 0)
    return false;
  width = roundHalfAway(minWidth * uiScale);
  height = roundHalfAway(minHeight * uiScale);
  return true;
}

void CAudioWrapper::updateWindowSize() {
  if (!useWindowResizing)
    return;
  int32_t width = 0;
  int32_t height = 0;
  if (!readWindowSize(width, height))
    return;
  applyMinimum(width, height);
  if (width == editorWidth && height == editorHeight)
    return;
  editorWidth = width;
  editorHeight = height;
  if (isInitialised)
    requestEditorResize();
}

void CAudioWrapper::setEditorSize(int32_t width, int32_t height) {
  if (!useWindowResizing || windowSizeParam == nullptr)
    return;
  CAudioParam::CLock lock(windowSizeParam, nullptr);
  const CAudioParamInfo* info = windowSizeParam->getInfo();
  if (info == nullptr || info->dataType != CAudioParamFormat::kFloat)
    return;
  const double size[2] = {double(roundHalfAway(width / uiScale)), double(roundHalfAway(height / uiScale))};
  CAudioParamChange c;
  c.group = 0;
  c.count = 2;
  c.truncate = true;
  c.source = this;
  c.setFormat(windowSizeParam->getValues().getFormat());
  c.values = size;
  c.items = &windowSizeParam->getValues().items;
  windowSizeParam->setValues(c, &lock, CAudioParamChangeContext());
}

// --- host information

void CAudioWrapper::setHostBPM(double bpm) noexcept {
  // The host's steady tempo, the common case, at once.
  if (bpm == lastHostBPM)
    return;
  // A tempo that is not finite or not above 0 would reach the tempo
  // chain's conversions; it is ignored.
  if (!useHostBPM || !std::isfinite(bpm) || bpm <= 0.0)
    return;
  bpm = std::clamp(bpm, kMinHostBPM, kMaxHostBPM);
  if (bpm == lastHostBPM)
    return;
  lastHostBPM = bpm;
  if (plat::CThreadRole::isAudioThread()) {
    // Written by the block's first retry, after the main thread's changes:
    // a tempo chain they recomputed from an older tempo would undo it.
    heldHostValues[kHostBPM] = bpm;
    heldHostMask |= 1u << kHostBPM;
    return;
  }
  writeHostParam(kHostBPM, bpm);
}

void CAudioWrapper::setHostRecording(bool recording) noexcept {
  if (!useHostRecording || recording == lastHostRecording)
    return;
  lastHostRecording = recording;
  writeHostParam(kHostRec, recording ? 1.0 : 0.0);
}

void CAudioWrapper::setOffline(bool offline) noexcept {
  if (offline == isOffline)
    return;
  isOffline = offline;
  writeHostParam(kHostOffline, offline ? 1.0 : 0.0);
  updateOversampling(offline);
}

void CAudioWrapper::updateOversampling(bool offline) noexcept {
  int32_t mode = autoOversamplingRtMode - 1;
  if (offline) {
    const double rate = env != nullptr ? env->sampleRate : 44100.0;
    int32_t level = oversamplingLevel;
    if (rate < 72000.0)
      level += 1;
    else if (rate >= 144000.0)
      level -= 1;
    level = std::clamp(level, 0, 3);
    mode = forceAutoOversampling ? -level : level;
  }
  if (mode == oversamplingMode)
    return;
  oversamplingMode = mode;
  writeHostParam(kHostOversamplingMode, double(mode));
}

bool CAudioWrapper::setSampleRate(double rate) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (!std::isfinite(rate) || rate < kMinSampleRate || rate > kMaxSampleRate || env == nullptr)
    return false;
  {
    plat::CSpinLockGuard guard(env->getSpinLock());
    if (rate == env->sampleRate)
      return true;
    env->sampleRate = rate;
    isConfigChanged.store(true, std::memory_order_release);
  }
  if (interfaceBase != nullptr)
    interfaceBase->sendSampleRate(CParamInterfaceBaseConnector::kAllChannels);
  return true;
}

void CAudioWrapper::setHostTrackName(const CString& name) {
  if (trackNameParam == nullptr)
    return;
  CAudioParam::CLock lock(trackNameParam, nullptr);
  const CString& current = trackNameParam->getString(0, 0);
  if (current.length() == name.length() && current == name)
    return;
  trackNameParam->setString(0, 0, name, this, &lock, CAudioParamChangeContext());
}

// --- data provider

int32_t CAudioWrapper::getInChannelCount() {
  if (env == nullptr)
    return inChannelCount;
  plat::CSpinLockGuard guard(env->getSpinLock());
  return inChannelCount;
}

int32_t CAudioWrapper::getOutChannelCount() {
  if (env == nullptr)
    return outChannelCount;
  plat::CSpinLockGuard guard(env->getSpinLock());
  return outChannelCount;
}

int32_t CAudioWrapper::getSidechainChannelCount() {
  if (env == nullptr)
    return sidechainChannelCount;
  plat::CSpinLockGuard guard(env->getSpinLock());
  return sidechainChannelCount;
}

double CAudioWrapper::getSampleRate() {
  if (env == nullptr)
    return 44100.0;
  plat::CSpinLockGuard guard(env->getSpinLock());
  return env->sampleRate;
}

void CAudioWrapper::beginParamEdit(CAudioParam* param, int32_t group, int32_t element) {
  const int32_t index = findHostIndex(param, group, element);
  if (index >= 0 && isInitialised)
    beginHostEdit(index);
}

void CAudioWrapper::endParamEdit(CAudioParam* param, int32_t group, int32_t element) {
  const int32_t index = findHostIndex(param, group, element);
  if (index >= 0 && isInitialised)
    endHostEdit(index);
}

void CAudioWrapper::importChannelLabels() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  CAudioParam* names = routingParams[kInChannelNames];
  if (names == nullptr)
    return;
  // The routing mutex before the parameter lock, as in updateRouting.
  std::lock_guard<plat::CRecursiveMutex> routing(routingMutex);
  CAudioParam::CLock lock(names, nullptr);
  const CAudioParamInfo* info = names->getInfo();
  if (info == nullptr || info->dataType != CAudioParamFormat::kString)
    return;
  const int32_t mainCount = inChannelLabels.count();
  const int32_t total = mainCount + sidechainChannelLabels.count();
  bool differs = false;
  for (int32_t i = 0; i < total && !differs; ++i) {
    const CString& label = i < mainCount ? *inChannelLabels[i] : *sidechainChannelLabels[i - mainCount];
    differs = !(names->getString(0, i) == label);
  }
  if (!differs)
    return;
  CAudioParamData table;
  CArray<double, 16> ids;
  for (int32_t i = 0; i < total; ++i)
    ids.add(table.addString(i < mainCount ? *inChannelLabels[i] : *sidechainChannelLabels[i - mainCount]));
  auto* record = new CAudioParamUndoData(CString("Channel label import"), false, -1);
  CAudioParamChange c;
  c.group = 0;
  c.count = total;
  c.truncate = true;
  c.source = this;
  c.setFormat(info->getFormat());
  c.values = ids.items();
  c.items = &table;
  CAudioParamChangeContext context;
  context.undo = record;
  names->setValues(c, &lock, context);
  lock.unlock();
  if (interfaceBase != nullptr)
    interfaceBase->addRecord(record);
  else
    delete record;
}

void CAudioWrapper::setChannelLabels(const CStringArray& mainLabels, const CStringArray& sidechainLabels) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  {
    std::lock_guard<plat::CRecursiveMutex> routing(routingMutex);
    inChannelLabels = mainLabels;
    sidechainChannelLabels = sidechainLabels;
    areChannelLabelsSet = true;
  }
  updateRouting(true, nullptr, nullptr);
}

} // namespace orv
