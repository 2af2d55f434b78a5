// The instance's life, its factory, its parameters, units, state and
// channel context (processing: CAudioWrapperVST3Process.cpp).

#include "Audio/VST/CAudioWrapperVST3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/VST/CAudioWrapperVST3Parameter.h"
#include "Audio/VST/CAudioWrapperVST3ProgramParameter.h"
#include "Audio/VST/CInputStreamVST.h"
#include "Audio/VST/COutputStreamVST.h"
#include "Audio/VST/CPluginFactory.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CSystem.h"
#include "Platform/CMainLoop.h"
#include "Platform/CSpinLockGuard.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace orv::vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// An attribute text of "project" in 8-bit form (each character's low
// byte), cut to size - 1 bytes and terminated.
void narrowText(const CObject* project, const char* name, char8* out, int32 size) {
  const CString& text = project->getAttrString(name);
  const int32 n = std::min(text.length(), size - 1);
  for (int32 i = 0; i < n; ++i)
    out[i] = char8(text.charAt(i) & 0xFFu);
  out[n] = 0;
}

} // namespace

// --- creation

void CAudioWrapperVST3::setTailHook(CTailHook hook) noexcept {
  tailHook = hook;
}

FUnknown* CAudioWrapperVST3::createInstance(void*) {
  auto* instance = new CAudioWrapperVST3();
  return static_cast<IAudioProcessor*>(instance);
}

IPluginFactory* CAudioWrapperVST3::getPluginFactory() {
  plat::CMainLoop::instance().runTurns();
  if (IPluginFactory* cached = CPluginFactory::getCached())
    return cached;
  const CObject* root = CApplication::get() != nullptr ? CObject::getSharedRoot() : nullptr;
  const CObject* project = root != nullptr ? root->findObject(CString("project")) : nullptr;
  if (project == nullptr)
    return nullptr;
  TUID cid = {};
  if (!CSystem::parseUUID(project->getAttrString("plugin-uuid"), reinterpret_cast<uint8_t*>(cid)))
    return nullptr;
  // Built once per module from the first successful call.
  static const PFactoryInfo factoryInfo = [project] {
    PFactoryInfo info;
    narrowText(project, "app-vendor", info.vendor, PFactoryInfo::kNameSize);
    narrowText(project, "app-vendor-url", info.url, PFactoryInfo::kURLSize);
    narrowText(project, "app-vendor-email", info.email, PFactoryInfo::kEmailSize);
    info.flags = PFactoryInfo::kUnicode;
    return info;
  }();
  CPluginFactory* factory = CPluginFactory::create(factoryInfo);
  if (factory == nullptr)
    return nullptr;
  static const PClassInfo2 classInfo = [project, &cid] {
    PClassInfo2 info;
    std::memcpy(info.cid, cid, sizeof(TUID));
    info.cardinality = PClassInfo::kManyInstances;
    std::strncpy(info.category, kVstAudioEffectClass, PClassInfo::kCategorySize - 1);
    narrowText(project, "app-name", info.name, PClassInfo::kNameSize);
    info.classFlags = 0;
    narrowText(project, "plugin-category-vst3", info.subCategories, PClassInfo2::kSubCategoriesSize);
    info.vendor[0] = 0;
    narrowText(project, "app-version", info.version, PClassInfo2::kVersionSize);
    std::strncpy(info.sdkVersion, kVstVersionString, PClassInfo2::kVersionSize - 1);
    return info;
  }();
  factory->registerClass(classInfo, &CAudioWrapperVST3::createInstance);
  return factory;
}

CAudioWrapperVST3::~CAudioWrapperVST3() {
  plat::CMainLoop::instance().removeTurnHandler(&onTurn, this);
  // The host side goes first: nothing the tree's teardown reports reaches
  // this half-destroyed object.
  if (CAudioExtParamList* list = getExtParamList())
    for (int32_t i = 0; i < list->getCount(); ++i)
      list->getEntry(i)->setHostBridge(nullptr);
}

tresult PLUGIN_API CAudioWrapperVST3::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, IUnitInfo::iid)) {
    addRef();
    *obj = static_cast<IUnitInfo*>(this);
    return kResultOk;
  }
  if (FUnknownPrivate::iidEqual(iid, ChannelContext::IInfoListener::iid)) {
    addRef();
    *obj = static_cast<ChannelContext::IInfoListener*>(this);
    return kResultOk;
  }
  return SingleComponentEffect::queryInterface(iid, obj);
}

// --- initialisation

tresult PLUGIN_API CAudioWrapperVST3::initialize(FUnknown* context) {
  const tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk)
    return result;
  if (!isWrapperInitialised) {
    if (CError* err = CAudioWrapper::init()) {
      CSystem::showErrorMessage(err);
      // Not initialised: a later initialize tries again.
      SingleComponentEffect::terminate();
      return kResultFalse;
    }
    onHostInitialized();
    programListId = kProgramListId;
    rootUnit.id = kRootUnitId;
    rootUnit.parentUnitId = kNoParentUnitId;
    UString(rootUnit.name, 128).fromAscii("Root");
    rootUnit.programListId = kProgramListId;
    isWrapperInitialised = true;
  }
  addBuses();
  addParameters();
  plat::CMainLoop::instance().addTurnHandler(&onTurn, this);
  return kResultOk;
}

tresult PLUGIN_API CAudioWrapperVST3::terminate() {
  plat::CMainLoop::instance().removeTurnHandler(&onTurn, this);
  applyControllerValues();
  hostParameters.clear();
  openGestures.clear();
  queuedThisBlock.clear();
  programParameter = nullptr;
  return SingleComponentEffect::terminate();
}

void CAudioWrapperVST3::addParameters() {
  hostParameters.clear();
  CAudioExtParamList* list = getExtParamList();
  const int32_t count = list != nullptr ? list->getCount() : 0;
  hostParameters.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    auto* parameter = new CAudioWrapperVST3Parameter(list->getEntry(i), ParamID(i));
    parameter->setWaitingFlag(&controllerValuesWaiting);
    parameters.addParameter(parameter);
    hostParameters.push_back(parameter);
  }
  openGestures.assign(size_t(count), 0);
  queuedThisBlock.assign(size_t(count), 0);
  programParameter =
      new CAudioWrapperVST3ProgramParameter(getParamRegistry(), static_cast<CAudioWrapper*>(this), ParamID(programListId));
  parameters.addParameter(programParameter);
}

CAudioWrapperVST3Parameter* CAudioWrapperVST3::findParameter(int32_t hostIndex) const noexcept {
  if (hostIndex < 0 || hostIndex >= int32_t(hostParameters.size()))
    return nullptr;
  return hostParameters[size_t(hostIndex)];
}

void CAudioWrapperVST3::onTurn(void* context, int64_t) {
  auto* self = static_cast<CAudioWrapperVST3*>(context);
  if (self->hasMainThreadWork())
    self->runMainThreadTurn();
  if (self->takeLatencyChange() && self->componentHandler != nullptr)
    self->componentHandler->restartComponent(kLatencyChanged);
  if (self->valuesChanged.exchange(false, std::memory_order_acq_rel) && self->componentHandler != nullptr)
    self->componentHandler->restartComponent(kParamValuesChanged);
}

void CAudioWrapperVST3::announceValues() noexcept {
  valuesChanged.store(true, std::memory_order_release);
  plat::CMainLoop::instance().raisePending();
}

void CAudioWrapperVST3::onLatencyChanged() noexcept {
  CAudioWrapper::onLatencyChanged();
  plat::CMainLoop::instance().raisePending();
}

void CAudioWrapperVST3::setEditorFactory(CEditorFactory factory) noexcept {
  editorFactory = factory;
}

IPlugView* PLUGIN_API CAudioWrapperVST3::createView(FIDString name) {
  mainThreadTurn();
  if (name == nullptr || std::strcmp(name, Steinberg::Vst::ViewType::kEditor) != 0 || editorFactory == nullptr ||
      !isWrapperInitialised)
    return nullptr;
  initEditorSize();
  return editorFactory(*this);
}

// --- parameters

CAudioWrapperVST3::ParamValue PLUGIN_API CAudioWrapperVST3::getParamNormalized(ParamID id) {
  mainThreadTurn();
  if (CAudioWrapperVST3Parameter* parameter = findParameter(int32_t(id)))
    return parameter->getValue();
  return SingleComponentEffect::getParamNormalized(id);
}

tresult PLUGIN_API CAudioWrapperVST3::setParamNormalized(ParamID id, ParamValue value) {
  mainThreadTurn();
  if (!std::isfinite(value))
    return kResultFalse;
  CHostCause cause(*this);
  const bool isProgram = programParameter != nullptr && id == ParamID(programListId);
  if (isProgram) {
    // The program's values replace what no block took yet.
    dropControllerValues();
  } else if (CAudioWrapperVST3Parameter* parameter = findParameter(int32_t(id)); parameter != nullptr && isPlaying()) {
    parameter->deferNormalized(value);
    return kResultOk;
  }
  const ParamValue before = isProgram ? programParameter->getNormalized() : 0.0;
  const tresult result = SingleComponentEffect::setParamNormalized(id, value);
  // A program the host picks changes the values the host sees.
  if (isProgram && programParameter->getNormalized() != before)
    announceValues();
  return result;
}

bool CAudioWrapperVST3::isPlaying() noexcept {
  CAudioEnv* env = getEnv();
  if (env == nullptr || isAtRest())
    return false;
  plat::CSpinLockGuard guard(env->getSpinLock());
  return env->isActive();
}

void CAudioWrapperVST3::applyControllerValues() {
  CHostCause cause(*this);
  for (CAudioWrapperVST3Parameter* parameter : hostParameters)
    if (parameter->takeDeferred())
      parameter->changed();
}

void CAudioWrapperVST3::dropControllerValues(std::vector<uint8_t>* dropped) {
  if (dropped != nullptr)
    dropped->assign(hostParameters.size(), 0);
  for (size_t i = 0; i < hostParameters.size(); ++i)
    if (hostParameters[i]->takeDeferred() && dropped != nullptr)
      (*dropped)[i] = 1;
}

void CAudioWrapperVST3::setHostParamValue(int32_t hostIndex, double normalized) {
  if (!std::isfinite(normalized))
    return;
  const ParamValue value = std::clamp(normalized, 0.0, 1.0);
  if (CAudioWrapperVST3Parameter* parameter = findParameter(hostIndex)) {
    // The host has this value already (its own change coming back).
    if (parameter->getValue() == value)
      return;
    parameter->storeNormalized(value);
  }
  if (!isHostInitialized())
    return;
  if (hostCauses > 0) {
    announceValues();
    return;
  }
  // An edit outside a gesture of the plug-in's own (a program change) is
  // given one, so the host sees every edit inside begin and end.
  const bool inGesture = hostIndex >= 0 && hostIndex < int32_t(openGestures.size()) &&
                         openGestures[size_t(hostIndex)] > 0;
  if (!inGesture)
    beginEdit(ParamID(hostIndex));
  performEdit(ParamID(hostIndex), value);
  if (!inGesture)
    endEdit(ParamID(hostIndex));
}

void CAudioWrapperVST3::beginHostEdit(int32_t hostIndex) {
  if (hostIndex >= 0 && hostIndex < int32_t(openGestures.size()))
    ++openGestures[size_t(hostIndex)];
  beginEdit(ParamID(hostIndex));
}

void CAudioWrapperVST3::endHostEdit(int32_t hostIndex) {
  if (hostIndex >= 0 && hostIndex < int32_t(openGestures.size()) && openGestures[size_t(hostIndex)] > 0)
    --openGestures[size_t(hostIndex)];
  endEdit(ParamID(hostIndex));
}

void CAudioWrapperVST3::onProgramChanged(const CUpdateRecord*) {
  CAudioParamRegistry* registry = getParamRegistry();
  if (programParameter == nullptr || registry == nullptr)
    return;
  const ParamValue v = programParameter->toNormalized(registry->getCurrentPresetIndex());
  programParameter->storeNormalized(v);
  if (hostCauses > 0) {
    announceValues();
  } else {
    beginEdit(ParamID(programListId));
    performEdit(ParamID(programListId), v);
    endEdit(ParamID(programListId));
  }
  if (componentHandler == nullptr)
    return;
  IUnitHandler* units = nullptr;
  if (componentHandler->queryInterface(IUnitHandler::iid, reinterpret_cast<void**>(&units)) == kResultOk &&
      units != nullptr) {
    units->notifyProgramListChange(ProgramListID(programListId), -1);
    units->release();
  }
}

bool CAudioWrapperVST3::applyParamEvent(const CAudioEvent& event) noexcept {
  if (CAudioWrapperVST3Parameter* parameter = findParameter(event.index))
    parameter->storeNormalized(event.value);
  return CAudioWrapper::applyParamEvent(event);
}

// --- state

tresult CAudioWrapperVST3::loadComponentState(IBStream* state) {
  CHostCause cause(*this);
  // Values the controller set before the state do not outlast it; a
  // refused state gives them back.
  std::vector<uint8_t> dropped;
  dropControllerValues(&dropped);
  CInputStreamVST in(state);
  if (CError* err = CAudioWrapper::setState(in)) {
    CError::release(err); // a refused state is the host's to handle; the answer says it
    for (size_t i = 0; i < dropped.size() && i < hostParameters.size(); ++i)
      if (dropped[i] != 0)
        hostParameters[i]->redefer();
    return kResultFalse;
  }
  announceValues();
  return kResultOk;
}

tresult CAudioWrapperVST3::saveComponentState(IBStream* state) {
  // The state holds what the controller set, whether or not a block ran.
  applyControllerValues();
  COutputStreamVST out(state);
  if (CError* err = CAudioWrapper::getState(out)) {
    CError::release(err); // the answer says the state was not written
    return kResultFalse;
  }
  return kResultOk;
}

// --- units

int32 PLUGIN_API CAudioWrapperVST3::getUnitCount() {
  mainThreadTurn();
  return 1;
}

tresult PLUGIN_API CAudioWrapperVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) {
  mainThreadTurn();
  if (unitIndex != 0)
    return kResultFalse;
  info = rootUnit;
  return kResultOk;
}

int32 PLUGIN_API CAudioWrapperVST3::getProgramListCount() {
  mainThreadTurn();
  return 1;
}

tresult PLUGIN_API CAudioWrapperVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
  mainThreadTurn();
  if (listIndex != 0)
    return kResultFalse;
  info.id = programListId;
  UString(info.name, 128).fromAscii("Programs");
  info.programCount = programParameter != nullptr ? programParameter->getPresetCount() : 0;
  return kResultOk;
}

tresult PLUGIN_API CAudioWrapperVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
  mainThreadTurn();
  if (listId != programListId || programParameter == nullptr)
    return kResultFalse;
  programParameter->toString(programParameter->toNormalized(programIndex), name);
  return kResultOk;
}

tresult PLUGIN_API CAudioWrapperVST3::getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString, String128) {
  mainThreadTurn();
  return kResultFalse;
}

tresult PLUGIN_API CAudioWrapperVST3::hasProgramPitchNames(ProgramListID, int32) {
  mainThreadTurn();
  return kResultFalse;
}

tresult PLUGIN_API CAudioWrapperVST3::getProgramPitchName(ProgramListID, int32, int16, String128) {
  mainThreadTurn();
  return kResultFalse;
}

UnitID PLUGIN_API CAudioWrapperVST3::getSelectedUnit() {
  mainThreadTurn();
  return selectedUnit;
}

tresult PLUGIN_API CAudioWrapperVST3::selectUnit(UnitID unitId) {
  mainThreadTurn();
  if (unitId != 0)
    return kResultFalse;
  selectedUnit = 0;
  return kResultOk;
}

tresult PLUGIN_API CAudioWrapperVST3::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) {
  mainThreadTurn();
  return kResultFalse;
}

tresult PLUGIN_API CAudioWrapperVST3::setUnitProgramData(int32, int32, IBStream*) {
  mainThreadTurn();
  return kResultFalse;
}

// --- channel context

tresult PLUGIN_API CAudioWrapperVST3::setChannelContextInfos(IAttributeList* list) {
  mainThreadTurn();
  if (list == nullptr)
    return kResultOk;
  TChar name[128] = {};
  if (list->getString(ChannelContext::kChannelNameKey, name, sizeof(name)) != kResultOk)
    return kResultOk;
  uint32_t units[129];
  int32 n = 0;
  for (; n < 128 && name[n] != 0; ++n)
    units[n] = uint32_t(uint16(name[n]));
  units[n] = 0;
  orv::CString text;
  text.setWide(units);
  setHostTrackName(text);
  return kResultOk;
}

} // namespace orv::vst
