#include "UI/CPluginControl.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace orv {

CPluginControl::~CPluginControl() = default;

CError* CPluginControl::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  interfaceClient.init(this, CString(), CString(), nullptr, CString("interface-client"));
  interfaceClient.isRequired = true;
  const CString& registry = getAttrString("param-registry");
  if (registry.isEmpty())
    return nullptr;
  if (CAudioInterfaceClient* client = interfaceClient.get())
    client->addRegistryListener(registry, this, listenerId);
  return nullptr;
}

void CPluginControl::deinit() {
  if (listenerId != -1) {
    if (CAudioInterfaceClient* client = interfaceClient.get())
      client->removeRegistryListener(listenerId);
    listenerId = -1;
  }
  CObject::deinit();
}

CAudioInterfaceClient* CPluginControl::listeningClient() {
  return listenerId != -1 ? interfaceClient.get() : nullptr;
}

CError* CPluginControl::onAB() {
  if (CAudioInterfaceClient* client = listeningClient())
    client->exchangeShadowPreset(listenerId);
  return nullptr;
}

CError* CPluginControl::onCopy() {
  if (CAudioInterfaceClient* client = listeningClient())
    client->updateShadowPreset(listenerId);
  return nullptr;
}

CError* CPluginControl::onReset() {
  if (CAudioInterfaceClient* client = listeningClient())
    client->activateDefaultPreset(listenerId);
  return nullptr;
}

CObject* CPluginControl::create() {
  return new CPluginControl();
}

void CPluginControl::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, "on-ab", CPluginControl, onAB);
  ORV_BIND_EVENT(info, "on-copy", CPluginControl, onCopy);
  ORV_BIND_EVENT(info, "on-reset", CPluginControl, onReset);
}

} // namespace orv
