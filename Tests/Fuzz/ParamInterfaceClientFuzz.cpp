// The editor side's readers of the audio side's messages over arbitrary
// fields: a message whose name is picked by byte 0 (or, for 255, taken from
// the data) runs on a client that listens to one parameter (id 1) and one
// registry (id 1), whose listeners read what they are handed as an editor
// object would. Then the client is torn down.

#include <cstdint>
#include <cstring>
#include <mutex>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceClientConnectorUni.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Audio/CParamInterfaceMessageReader.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CStringArray.h"
#include "Core/CTimerQueued.h"
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"
#include "Platform/CMainLoop.h"
#include "UI/CStdEventBridge.h"

using namespace orv;
using orv::fuzz::make;
using orv::fuzz::registerTag;

namespace {

using Message = CParamInterfaceMessage;
using orv::fuzz::check;

const char* const kNames[] = {Message::kUpdateUndoHistory, Message::kUpdateParamInfo, Message::kUpdateParam,
                              Message::kUpdateRegistry, Message::kRegistryData};

// Reads the information as an editor's bridge does; checks what it is given.
class CParamReader : public CParamInterfaceParamListener {
public:
  CError* onParamInfo(CInputStream& in) override {
    int32_t has = 0;
    if (CError* error = Message::readInt(in, has))
      return ORV_ERROR(error);
    if (has == 0)
      return nullptr;
    CAudioParamInfo info;
    if (CError* error = info.load(in))
      return ORV_ERROR(error);
    return nullptr;
  }
  void onParamValue(const CAudioParamChange& change) override {
    check(change.count >= 0 && (change.count == 0 || change.values != nullptr), "change without its values");
    double sum = 0;
    for (int64_t i = 0; i < int64_t(change.count) * change.elementSize; ++i)
      sum += change.values[i];
    (void)sum;
  }
};

class CRegistryReader : public CParamInterfaceRegistryListener {
public:
  void onRegistryConnected() override {}
  void onRegistryUpdate(bool factoryBank, const CString& registryId, const CStringArray& names,
                        int32_t current) override {
    (void)factoryBank;
    (void)registryId;
    (void)current;
    for (const CString* name : names)
      check(name != nullptr, "a missing name");
  }
  CError* onPresetData(int32_t requestId, const CAudioPreset& preset) override {
    (void)requestId;
    (void)preset.entries.count();
    return nullptr;
  }
  CError* onBankData(int32_t requestId, const CAudioPresetBank& bank) override {
    (void)requestId;
    for (const CAudioPreset* preset : bank.presets)
      check(preset != nullptr, "a missing preset");
    return nullptr;
  }
};

// Runs the message on the client as its connector does.
void runOn(CParamInterfaceClient& client, const CByteArray& block) {
  std::lock_guard<plat::CRecursiveMutex> guard(client.getMessageMutex());
  CParamInterfaceMessageReader& reader = client.getMessageReader();
  reader.point(block.data(), block.length(), 0);
  CString name;
  if (CError* error = reader.readString(name)) {
    CError::release(error);
  } else {
    // A failing message is the connector's to log; nothing else may go wrong.
    CError::release(client.runMessage(name));
  }
  reader.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16))
    return 0;
  static const bool registered = [] {
    CCreatorRegistry::instance().clear();
    registerTag("other:param-interface-base-connector-uni", &CParamInterfaceBaseConnectorUni::create,
                &CParamInterfaceBaseConnectorUni::registerEvents);
    registerTag("other:param-interface-client-connector-uni", &CParamInterfaceClientConnectorUni::create,
                &CParamInterfaceClientConnectorUni::registerEvents);
    registerTag("test:client", &CParamInterfaceClient::create, &CParamInterfaceClient::registerEvents);
    registerTag("core:timer", &CTimerQueued::create, &CTimerQueued::registerEvents);
    registerTag("ui:ui-event-bridge", &CStdEventBridge::create, &CStdEventBridge::registerEvents);
    return true;
  }();
  (void)registered;

  CObject* root = CObject::create();
  root->initRoot(new CObjectEventHost());
  CObject::setSharedRoot(root);
  CObject* plugin = make(root, "core:object", "plugin", {});
  make(plugin, "other:param-interface-base-connector-uni", "interface-base-connector", {});
  CObject* ui = make(root, "ui:ui-event-bridge", "ui", {});
  CObject* holder = make(ui, "core:object", "editor", {});
  make(holder, "other:param-interface-client-connector-uni", "interface-client-connector",
       {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}});
  auto* client = static_cast<CParamInterfaceClient*>(
      make(holder, "test:client", "interface-client", {{"client-connector", "^interface-client-connector"}}));
  {
    CParamReader param;
    CRegistryReader registry;
    client->addParamListener(CString("plugin.gain"), &param);
    int32_t registryId = 0;
    client->addRegistryListener(CString("plugin.param-registry"), &registry, registryId);

    CByteArray input;
    if (data[0] == 255) {
      input.assign(data + 1, int32_t(size - 1));
    } else {
      Message m(kNames[data[0] % (sizeof(kNames) / sizeof(kNames[0]))]);
      m.check(m.stream().write(data + 1, int32_t(size - 1)));
      m.take(input);
    }
    runOn(*client, input);
    // The listeners go before the client that names them.
    holder->destroy();
  }
  CObject::setSharedRoot(nullptr);
  root->destroy();
  plat::CMainLoop::instance().reset();
  return 0;
}
