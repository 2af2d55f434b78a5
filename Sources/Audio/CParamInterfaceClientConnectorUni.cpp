#include "Audio/CParamInterfaceClientConnectorUni.h"

#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv {

namespace {

const char* const kTimerName = "timer";

} // namespace

CParamInterfaceClientConnectorUni::~CParamInterfaceClientConnectorUni() = default;

void CParamInterfaceClientConnectorUni::registerEvents(CClassInfo* info) {
  CParamInterfaceClientConnector::registerEvents(info);
  ORV_BIND_ATTR(info, "fps", CParamInterfaceClientConnectorUni, onFps);
  ORV_BIND_EVENT(info, "timer", CParamInterfaceClientConnectorUni, onTimer);
}

CError* CParamInterfaceClientConnectorUni::init() {
  if (CError* error = CParamInterfaceClientConnector::init())
    return ORV_ERROR(error, getFullName());
  if (CError* error = findBaseConnector())
    return ORV_ERROR(error, getFullName());
  channel = baseConnector->registerClient(this);
  return nullptr;
}

CError* CParamInterfaceClientConnectorUni::findBaseConnector() {
  const CObject* from = this;
  if (CObject* root = getRoot()) {
    void* pointer = nullptr;
    const CAttrValue* value = root->getAttributes().findValue("BaseConnectorRootPtr");
    if (value != nullptr && value->getPointer(pointer) && pointer != nullptr)
      from = static_cast<const CObject*>(pointer);
  }
  CParamInterfaceBaseConnectorUni* found = nullptr;
  if (from == this) {
    if (CError* error = findObjectByAttr(found, "base-connector", true))
      return ORV_ERROR(error);
  } else {
    const CString& path = getAttrString("base-connector");
    if (path.isEmpty())
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CParamInterfaceClientConnectorUni_init_NoBaseConnector Object name attribute "
                       "'base-connector' cannot be empty.");
    if (CError* error = from->findObjectChecked(found, path))
      return ORV_ERROR(error);
  }
  baseConnector = found;
  return nullptr;
}

CError* CParamInterfaceClientConnectorUni::postInit() {
  if (CError* error = CParamInterfaceClientConnector::postInit())
    return ORV_ERROR(error, getFullName());
  if (getTimer() == nullptr && !getAttrString("timer-tag").isEmpty())
    if (CError* error = setRate(kDefaultFps))
      return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CParamInterfaceClientConnectorUni::detach() {
  if (baseConnector != nullptr) {
    baseConnector->unregisterClient(channel);
    baseConnector = nullptr;
  }
  CParamInterfaceClientConnector::detach();
}

bool CParamInterfaceClientConnectorUni::sendToBase(const CByteArray& block) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (baseConnector == nullptr)
    return false;
  if (CError* error = baseConnector->processClientData(block.data(), block.length())) {
    // The protocol reports editor-to-audio failures only as the result.
    CError::release(error);
    return false;
  }
  return true;
}

CError* CParamInterfaceClientConnectorUni::poll() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  if (baseConnector == nullptr)
    return nullptr;
  for (int32_t round = 0; round < kMaxPollRounds; ++round) {
    baseConnector->flushClientUpdates(channel);
    int32_t taken = 0;
    CByteArray block;
    while (baseConnector->popClientData(channel, block)) {
      appendPending(block);
      ++taken;
    }
    if (taken == 0)
      break;
    raiseProxy();
  }
  return nullptr;
}

CObject* CParamInterfaceClientConnectorUni::getTimer() const { return findChild(CString(kTimerName)); }

CError* CParamInterfaceClientConnectorUni::onFps(CAttrValue& value) {
  double fps = 0.0;
  if (!value.getReal(fps))
    fps = 0.0;
  if (CError* error = setRate(fps))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CParamInterfaceClientConnectorUni::setRate(double fps) {
  if (CObject* timer = getTimer()) {
    if (CError* error = timer->setAttrDouble(CString("fps"), fps, true))
      return ORV_ERROR(error, getFullName());
    return nullptr;
  }
  CAttrMap initial;
  initial.entry(CString("fps")).setReal(fps);
  CObject* timer = nullptr;
  if (CError* error = createChild(timer, getAttrString("timer-tag"), CString(kTimerName), false, &initial, nullptr))
    return ORV_ERROR(error, getFullName());
  listenObject(timer->getFullName(), CString("tick"), CString("timer"));
  return nullptr;
}

CError* CParamInterfaceClientConnectorUni::onTimer() {
  if (CError* error = poll())
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
