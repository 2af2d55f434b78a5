// Construction, initialisation and destruction of the plug-in instance.

#include "Audio/CAudioWrapper.h"

#include <cmath>

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CPagedTable.h"
#include "Audio/Processes/CModOutput.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CGlobalSeed.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CStartTime.h"
#include "Core/CWorkerThreadPool.h"
#include "Platform/CClock.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

constexpr const char* kLocation = "Sources/Audio/CAudioWrapper";

constinit CAudioWrapper::CCreateHook gCreateHook = nullptr;
constinit CAudioWrapper::CDestroyHook gDestroyHook = nullptr;

CString secondsText(double seconds) {
  return CString::formatFixed(std::llround(seconds * 10000.0), 4);
}

} // namespace

void CAudioWrapper::setProductHooks(CCreateHook create, CDestroyHook destroy) noexcept {
  gCreateHook = create;
  gDestroyHook = destroy;
}

// --- listeners

void CAudioWrapper::CProgramChangeListener::update(const CUpdateRecord* record) {
  CAudioWrapper* wrapper = owner();
  if (wrapper == nullptr || !wrapper->isInitialised || record == nullptr || record->origin == wrapper)
    return;
  wrapper->onProgramChanged(record);
}

void CAudioWrapper::CWinSizeParamListener::update(const CUpdateRecord*) {
  if (CAudioWrapper* wrapper = owner())
    wrapper->updateWindowSize();
}

// --- construction

CAudioWrapper::CAudioWrapper() {
  programChangeListener.setOwner(this);
  instanceNumber = nextGlobalSeed();
  inputNoise.seed(instanceNumber);
  if (gCreateHook != nullptr)
    logAndRelease(gCreateHook(*this));
}

CAudioWrapper::~CAudioWrapper() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  programChangeListener.setNotifier(nullptr);
  // The adapter's part is gone: gestures that the tree's teardown ends
  // reach no host.
  isInitialised = false;
  if (interfaceBase != nullptr)
    interfaceBase->setDataProvider(nullptr);
  releaseTree();
  if (gDestroyHook != nullptr)
    gDestroyHook(*this);
  CWorkerThreadPool::deleteFreeThreads();
  delete bufferPoolTable;
  bufferPoolTable = nullptr;
}

void CAudioWrapper::destroyProcesses() noexcept {
  for (CAudioProcessBase** process : {&mainProcess, &outputProcess}) {
    if (*process == nullptr)
      continue;
    (*process)->disconnectAll();
    delete *process;
    *process = nullptr;
  }
  outputModule = nullptr;
  mainInputSink = nullptr;
}

// The processes go first (their filters and subscriptions), then the tree.
void CAudioWrapper::releaseTree() noexcept {
  delete winSizeListener;
  winSizeListener = nullptr;
  destroyProcesses();
  if (rootObject != nullptr) {
    rootObject->destroy();
    rootObject = nullptr;
  }
  project = nullptr;
  pluginObject = nullptr;
  extParamList = nullptr;
  paramRegistry = nullptr;
  env = nullptr;
  interfaceBase = nullptr;
  vizCollector = nullptr;
  ccTable = nullptr;
  processContext.env = nullptr;
  processContext.collector = nullptr;
  processContext.vizCollector = nullptr;
  for (CAudioParam*& p : hostParams)
    p = nullptr;
  for (CAudioParam*& p : routingParams)
    p = nullptr;
  trackNameParam = nullptr;
  bypassParam = nullptr;
  windowSizeParam = nullptr;
  extParamMap.clear();
}

// --- init

CError* CAudioWrapper::init() {
  ORV_ASSERT_MAIN_THREAD();
  const uint64_t start = plat::CClock::nowNanos();
  if (CApplication::get() == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_init_NoApp No application object created.");
  // A second init after a failed one starts from nothing.
  programChangeListener.setNotifier(nullptr);
  isInitialised = false;
  releaseTree();
  if (CError* err = initTree())
    return ORV_ERROR(err);
  if (CError* err = findParts())
    return ORV_ERROR(err);
  delete bufferPoolTable;
  bufferPoolTable = new CPagedTable();
  processContext.poolTable = bufferPoolTable;
  bufferPool = bufferPoolTable->getRow(0);
  hostParams[kHostOversamplingMode] = collectorParam("plugin.modMain.host-oversampling-mode");
  hostParams[kHostOffline] = collectorParam("plugin.modMain.host-offline");
  hostParams[kHostLatencyChange] = collectorParam("plugin.modMain.host-latency-change");
  trackNameParam = collectorParam("plugin.modMain.host-track-name");
  bypassParam = collectorParam("plugin.modMain.bypass-enable");
  readProjectFlags();
  if (CError* err = createProcesses())
    return ORV_ERROR(err);
  initWindowSize();
  initRoutingHandles();
  paramRegistry->setRoutingInfoProvider(this);
  wireGraph();
  mapHostParams();
  {
    plat::CSpinLockGuard guard(env->getSpinLock());
    inChannelCount = 1;
    outChannelCount = 1;
    sidechainChannelCount = 0;
    isConfigChanged.store(true, std::memory_order_release);
  }
  updateOversampling(false);
  const uint64_t now = plat::CClock::nowNanos();
  log(CString("CAudioWrapper init time: ") + secondsText(double(now - start) * 1e-9) + CString(" s @ ") +
      secondsText(CStartTime::secondsAt(now)) + CString(" s"));
  return nullptr;
}

CError* CAudioWrapper::initTree() {
  if (CError* err = CApplication::get()->initRootObject(rootObject, CString()))
    return ORV_ERROR(err, emptyString);
  CObject* audio = nullptr;
  if (CError* err = rootObject->findObjectChecked(audio, CString("shared::audio")))
    return ORV_ERROR(err);
  CObject* made = nullptr;
  if (CError* err = rootObject->createChild(made, audio->getAttrString("plugin-tag"), CString("plugin"), true,
                                            nullptr, nullptr))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(pluginObject, CString("plugin")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(project, CString("shared::project")))
    return ORV_ERROR(err);
  appName = project->getAttrString("app-name");
  appVendor = project->getAttrString("app-vendor");
  if (appName.isEmpty())
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_init_PluginNameEmpty Plug-in name is empty.");
  if (appVendor.isEmpty())
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioWrapper_init_VendorNameEmpty Vendor name is empty.");
  intChannelCount = project->getAttrInt("plugin-intchannel-count");
  if (intChannelCount < 1 || intChannelCount > kMaxHostChannels)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioWrapper_init_InvalidIntChannelCount Invalid 'plugin-intchannel-count' attribute "
                     "value.");
  groupCount = project->getAttrInt("plugin-group-count");
  if (groupCount < 1 || groupCount > 8)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioWrapper_init_InvalidGroupCount Invalid 'plugin-group-count' attribute value.");
  if (CError* err = acquirePluginCode())
    return ORV_ERROR(err);
  if (CError* err = parseVersion())
    return ORV_ERROR(err);
  const CString& tail = project->getAttrString("plugin-tail");
  bool ok = false;
  const double seconds = tail.toDouble(&ok);
  tailSeconds = tail.isEmpty() ? 0.0 : (ok && std::isfinite(seconds) ? seconds : 0.4);
  return nullptr;
}

CError* CAudioWrapper::findParts() {
  CAudioParamCollector* collector = nullptr;
  if (CError* err = rootObject->findObjectChecked(env, CString("plugin.audio-env")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(collector, CString("plugin.param-collector")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(vizCollector, CString("plugin.viz-collector")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(interfaceBase, CString("plugin.interface-base")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(extParamList, CString("plugin.ext-param-list")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(ccTable, CString("plugin.cctable")))
    return ORV_ERROR(err);
  if (CError* err = rootObject->findObjectChecked(paramRegistry, CString("plugin.param-registry")))
    return ORV_ERROR(err);
  processContext.env = env;
  processContext.collector = collector;
  processContext.vizCollector = vizCollector;
  return nullptr;
}

CAudioParam* CAudioWrapper::collectorParam(const char* fullName) {
  return processContext.collector->getParam(CString(fullName));
}

void CAudioWrapper::readProjectFlags() {
  autoOversamplingRtMode = project->getAttrInt("auto-oversampling-rtmode");
  isVizAlwaysActive = project->getAttrBool("is-viz-always-active");
  isSymmetricIO = project->getAttrBool("is-symmetric-io");
  useSidechain = project->getAttrBool("use-sidechain");
  useHostBPM = project->getAttrBool("use-host-bpm");
  useHostRecording = project->getAttrBool("use-host-recording");
  useWindowResizing = project->getAttrBool("use-window-resizing");
  useRouting = project->getAttrBool("use-routing");
  useMidSide = useRouting && project->getAttrBool("use-mid-side");
  useDenorm = project->getAttrBool("use-denorm");
  lastHostBPM = -1.0;
  lastHostRecording = false;
  if (useHostBPM)
    hostParams[kHostBPM] = collectorParam("plugin.modMain.host-bpm");
  if (useHostRecording)
    hostParams[kHostRec] = collectorParam("plugin.modMain.host-rec");
}

CError* CAudioWrapper::createProcesses() {
  CAudioProcessDefBase* mainDef = nullptr;
  if (CError* err = rootObject->findObjectChecked(mainDef, CString("shared::audio.modMain")))
    return ORV_ERROR(err);
  if (CError* err = CAudioProcessDefBase::createProcess(mainDef, mainProcess, mainProcessName, &processContext, 0, 0,
                                                        bufferPool, false, false,
                                                        CAudioProcessDefBase::kRegisterTree))
    return ORV_ERROR(err);
  CAudioProcessDefBase* outputDef = nullptr;
  if (CError* err = rootObject->findObjectChecked(outputDef, CString("shared::audio.modOutput")))
    return ORV_ERROR(err);
  if (CError* err = CAudioProcessDefBase::createProcess(outputDef, outputProcess, outputProcessName,
                                                        &processContext, 0, 0, bufferPool, false, false))
    return ORV_ERROR(err);
  outputModule = dynamic_cast<CModOutput*>(outputProcess);
  if (outputModule == nullptr)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioWrapper_init_InvalidOutProcessType Output process object "
                     "'shared::audio.modOutput' is not of required 'CModOutput' type.");
  return nullptr;
}

void CAudioWrapper::initWindowSize() {
  windowSizeParam = collectorParam("plugin.modMain.main-window-size");
  initEditorSize();
  if (!useWindowResizing)
    return;
  updateWindowSize();
  delete winSizeListener;
  winSizeListener = new CWinSizeParamListener();
  winSizeListener->setOwner(this);
  winSizeListener->setNotifier(processContext.collector, windowSizeParam);
}

void CAudioWrapper::initRoutingHandles() {
  static constexpr const char* kNames[kRoutingParamCount] = {
      "plugin.modMain.io-params.in-channel-names", "plugin.modMain.io-params.group-names",
      "plugin.modMain.io-params.in-routing",       "plugin.modMain.io-params.grouping",
      "plugin.modMain.io-params.out-routing",      "plugin.modMain.io-params.ms-pairs",
      "plugin.modMain.io-params.sidechain",        "plugin.modMain.io-params.sidechain-mute"};
  for (int32_t i = 0; i < kRoutingParamCount; ++i) {
    const bool wanted = i < kMsPairs ? useRouting : i == kMsPairs ? useMidSide : useSidechain;
    routingParams[i] = wanted ? collectorParam(kNames[i]) : nullptr;
  }
}

void CAudioWrapper::wireGraph() {
  mainInputSink = mainProcess->addOutputSink(0, 0);
  mainProcess->connectInput(outputProcess, 0, 0);
}

void CAudioWrapper::mapHostParams() {
  extParamMap.clear();
  const int32_t count = extParamList->getCount();
  for (int32_t i = 0; i < count; ++i) {
    CAudioExtParam* entry = extParamList->getEntry(i);
    entry->setHostBridge(this);
    entry->setHostIndex(i);
    if (entry->getParam() != nullptr)
      extParamMap[entry->getParam()][entry->getElementIndex() * 256 + entry->getGroup()] = i;
  }
  events.reserve(kEventsPerParam * (count > 0 ? count : 1));
  heldValues.setCount(count);
  heldFlags.setCount(count);
  for (int32_t i = 0; i < count; ++i)
    heldFlags[i] = 0;
  heldCount = 0;
}

int32_t CAudioWrapper::findHostIndex(CAudioParam* param, int32_t group, int32_t element) const noexcept {
  const auto* inner = extParamMap.find(param);
  if (inner == nullptr)
    return -1;
  const auto* node = inner->value.find(element * 256 + group);
  return node != nullptr ? node->value : -1;
}

CError* CAudioWrapper::acquirePluginCode() {
  const CString& code = project->getAttrString("plugin-code");
  if (code.length() != 4)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioWrapper_acquirePluginCode_PluginCodeError Invalid plug-in code in string '%1'.",
                     code);
  pluginCode = 0;
  for (int32_t i = 0; i < 4; ++i)
    pluginCode = (pluginCode << 8) | (uint32_t(code[i]) & 0xFFu);
  return nullptr;
}

CError* CAudioWrapper::parseVersion() {
  const CString& text = project->getAttrString("app-version");
  CStringArray parts;
  text.split(parts, '.', false, true);
  int32_t numbers[3] = {0, 0, 0};
  bool valid = parts.count() == 2 || parts.count() == 3;
  for (int32_t i = 0; valid && i < parts.count(); ++i) {
    bool ok = false;
    numbers[i] = parts[i]->toInt(-1, &ok);
    valid = ok && numbers[i] >= 0;
  }
  if (!valid)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioWrapper_parseVersion_InvalidVersion Invalid version specification in string "
                     "'%1'.",
                     text);
  versionMajor = numbers[0];
  versionMinor = numbers[1];
  versionPatch = numbers[2];
  return nullptr;
}

void CAudioWrapper::onHostInitialized() {
  ORV_ASSERT_MAIN_THREAD();
  if (rootObject == nullptr)
    return;
  interfaceBase->setDataProvider(this);
  programChangeListener.setNotifier(paramRegistry, nullptr);
  processContext.collector->bindAll();
  isInitialised = true;
}

} // namespace orv
