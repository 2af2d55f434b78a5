// The interface base's message handlers over arbitrary fields: an editor's
// message whose name is picked by byte 0 (or, for 255, taken from the data)
// runs on a base with a listened parameter and an open undo entry; then the
// editor's queue is drained and the base is torn down.

#include <cstdint>
#include <cstring>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CAttrMap.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "FuzzSupport.h"

using namespace orv;

namespace {

using Message = CParamInterfaceMessage;

const char* const kNames[] = {Message::kCreateUndoData,   Message::kRemoveUndoData, Message::kSubmitUndoData,
                              Message::kRequestUndoHistory, Message::kSetUndoHistoryPos, Message::kListenParam,
                              Message::kUnlistenParam,    Message::kChangeParam,    Message::kResetParam};

void registerTag(const char* tag, CObject::CreateFunction create, void (*events)(CClassInfo*)) {
  CClassInfo* info = CObject::newClassInfo();
  events(info);
  CError::release(CObject::registerCreator(CString(tag), create, info));
}

CObject* make(CObject* parent, const char* tag, const char* name,
              std::initializer_list<std::pair<const char*, const char*>> attrs) {
  CAttrMap map;
  for (const auto& [k, v] : attrs)
    map.setFromString(CString(k), CString(v));
  CObject* child = nullptr;
  orv::fuzz::check(parent->createChild(child, CString(tag), CString(name), false, nullptr, &map) == nullptr,
                   "set-up failed");
  return child;
}

CByteArray message(const char* name, std::initializer_list<int32_t> ints) {
  Message m(name);
  for (int32_t v : ints)
    m.addInt(v);
  CByteArray block;
  m.take(block);
  return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16))
    return 0;
  static const bool registered = [] {
    CCreatorRegistry::instance().clear();
    registerTag("audio:audio-env", &CAudioEnv::create, &CAudioEnv::registerEvents);
    registerTag("audio:param-collector", &CAudioParamCollector::create, &CAudioParamCollector::registerEvents);
    registerTag("other:param-interface-base-connector-uni", &CParamInterfaceBaseConnectorUni::create,
                &CParamInterfaceBaseConnectorUni::registerEvents);
    registerTag("audio:interface-base", &CAudioInterfaceBase::create, &CAudioInterfaceBase::registerEvents);
    return true;
  }();
  (void)registered;

  CObject* root = CObject::create();
  root->initRoot(new CObjectEventHost());
  CObject::setSharedRoot(root);
  CObject* plugin = make(root, "core:object", "plugin", {});
  make(plugin, "audio:audio-env", "audio-env", {});
  auto* collector = static_cast<CAudioParamCollector*>(
      make(plugin, "audio:param-collector", "param-collector", {{"env", "^audio-env"}}));
  auto* connector = static_cast<CParamInterfaceBaseConnectorUni*>(
      make(plugin, "other:param-interface-base-connector-uni", "interface-base-connector", {}));
  make(plugin, "audio:interface-base", "interface-base",
       {{"base-connector", "^interface-base-connector"}, {"param-collector", "^param-collector"}});
  connector->registerClient(nullptr);

  {
    CAudioParamInfo info;
    info.fullName = CString("plugin.gain");
    info.isStorable = true;
    info.defaultStorage.setFormat(info.getFormat());
    info.defaultStorage.setGroupCount(2);
    info.defaultStorage.resizeGroup(0, 1);
    info.defaultStorage.resizeGroup(1, 1);
    info.defaultStorage.getGroup(0)[0] = 0.5;
    info.defaultStorage.getGroup(1)[0] = 0.5;
    info.defaultStorage.setDefaultsRow(info.defaultStorage.getGroup(0), 1, nullptr);
    collector->getParam(CString("plugin.gain"))->setInfo(&info, nullptr, CAudioParamChangeContext());

    Message listen(Message::kListenParam);
    listen.addString(CString("plugin.gain")).addInt(1);
    CByteArray block;
    listen.take(block);
    CError::release(connector->processClientData(block.data(), block.length()));
    block = message(Message::kCreateUndoData, {5, 0, 0, 0});
    CError::release(connector->processClientData(block.data(), block.length()));

    CByteArray input;
    if (data[0] == 255) {
      input.assign(data + 1, int32_t(size - 1));
    } else {
      Message m(kNames[data[0] % (sizeof(kNames) / sizeof(kNames[0]))]);
      m.stream().write(data + 1, int32_t(size - 1));
      m.take(input);
    }
    // Errors are the sender's answer; nothing else may go wrong.
    CError::release(connector->processClientData(input.data(), input.length()));
    block = message(Message::kSubmitUndoData, {5, 0});
    CError::release(connector->processClientData(block.data(), block.length()));
    connector->flushClientUpdates(0);
    CByteArray out;
    while (connector->popClientData(0, out)) {
    }
    // The parameter goes with the collector, before the information.
    CObject::setSharedRoot(nullptr);
    root->destroy();
  }
  return 0;
}
