// The interface base's message handlers over arbitrary fields: an editor's
// message whose name is picked by byte 0 (or, for 255, taken from the data)
// runs on a base with a listened parameter, an open undo entry and three
// registry listeners (id 2 on the master registry, 3 on another registry, 4
// on a name that found none); then the editor's queue is drained and the
// base is torn down. The per-user stores live in a scratch folder.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Audio/Converters/CAudioParamConverterEnum.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

using namespace orv;
using orv::fuzz::make;
using orv::fuzz::registerTag;

namespace {

using Message = CParamInterfaceMessage;

const char* const kNames[] = {
    Message::kCreateUndoData,       Message::kRemoveUndoData,       Message::kSubmitUndoData,
    Message::kRequestUndoHistory,   Message::kSetUndoHistoryPos,    Message::kListenParam,
    Message::kUnlistenParam,        Message::kChangeParam,          Message::kResetParam,
    Message::kListenRegistry,       Message::kUnlistenRegistry,     Message::kSetCurrentProgram,
    Message::kRenamePreset,         Message::kActivateFactoryPreset, Message::kActivatePreset,
    Message::kRequestPreset,        Message::kRequestBank,          Message::kSetDefaultPreset,
    Message::kActivateDefaultPreset, Message::kExchangeShadowPreset, Message::kUpdateShadowPreset,
    Message::kListenViz,            Message::kUnlistenViz,          Message::kRequestVizData,
    Message::kRequestExportSlotNames, Message::kRequestInternalChannelCount, Message::kRequestGroupCount,
    Message::kRequestIOChannelCounts, Message::kRequestSampleRate,  Message::kImportChannelLabels};

// XDG_CONFIG_HOME and HOME in a folder of the run's own, removed at exit.
void useScratchStores() {
  static std::string folder;
  char pattern[] = "/tmp/orv-fuzz-registry-XXXXXX";
  const char* made = mkdtemp(pattern);
  orv::fuzz::check(made != nullptr, "no scratch folder");
  folder = made;
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("HOME", (folder + "/home").c_str(), 1);
  CAppDataLocal::instance().setModuleFolder(CString((folder + "/module/").c_str()));
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

void run(CParamInterfaceBaseConnectorUni* connector, const CByteArray& block) {
  // Errors are the sender's answer.
  CError::release(connector->processClientData(block.data(), block.length()));
}

CByteArray listenRegistry(const char* name, int32_t id) {
  Message m(Message::kListenRegistry);
  m.addString(CString(name)).addInt(id);
  CByteArray block;
  m.take(block);
  return block;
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
    registerTag("audio:viz-collector", &CAudioVizCollector::create, &CAudioVizCollector::registerEvents);
    registerTag("audio:cvt-enum", &CAudioParamConverterEnum::create, &CAudioParamConverterEnum::registerEvents);
    registerTag("audio:param", &CAudioParamDef::create, &CAudioParamDef::registerEvents);
    registerTag("audio:param-registry", &CAudioParamRegistry::create, &CAudioParamRegistry::registerEvents);
    useScratchStores();
    return true;
  }();
  (void)registered;

  CObject* root = CObject::create();
  root->initRoot(new CObjectEventHost());
  CObject::setSharedRoot(root);
  // What the visualisation collector looks up.
  CObject* audio = make(root, "core:object", "audio", {});
  make(make(audio, "core:object", "paramcvt", {}), "audio:cvt-enum", "enum-enable",
       {{"is-discrete", "true"}, {"is-boolean", "true"}, {"state-names", "Off;On"}});
  make(audio, "audio:param", "param-enable-viz",
       {{"element-size", "1"}, {"is-global", "true"}, {"converter", "shared::audio.paramcvt.enum-enable"},
        {"min-values", "0"}, {"max-values", "1"}, {"def-values", "0"}});
  CObject* plugin = make(root, "core:object", "plugin", {});
  make(plugin, "audio:audio-env", "audio-env", {});
  auto* collector = static_cast<CAudioParamCollector*>(
      make(plugin, "audio:param-collector", "param-collector", {{"env", "^audio-env"}}));
  auto* connector = static_cast<CParamInterfaceBaseConnectorUni*>(
      make(plugin, "other:param-interface-base-connector-uni", "interface-base-connector", {}));
  make(plugin, "audio:viz-collector", "viz-collector", {{"env", "^audio-env"}, {"param-collector", "^param-collector"}});
  make(plugin, "audio:interface-base", "interface-base",
       {{"base-connector", "^interface-base-connector"},
        {"param-collector", "^param-collector"},
        {"viz-collector", "^viz-collector"}});
  make(plugin, "audio:param-registry", "param-registry",
       {{"id", "5k2w"}, {"hierarchy", "plugin"}, {"is-master", "true"}, {"param-collector", "^param-collector"},
        {"param-undo", "^interface-base"}, {"preset-naming", "Master preset"}});
  make(plugin, "audio:param-registry", "param-registry-io",
       {{"id", "KTIO"}, {"hierarchy", "plugin.io"}, {"param-collector", "^param-collector"},
        {"param-undo", "^interface-base"}, {"preset-naming", "Routing preset"}});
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
    run(connector, block);
    run(connector, message(Message::kCreateUndoData, {5, 0, 0, 0}));
    run(connector, listenRegistry("plugin.param-registry", 2));
    run(connector, listenRegistry("plugin.param-registry-io", 3));
    run(connector, listenRegistry("plugin.nothing", 4));

    CByteArray input;
    if (data[0] == 255) {
      input.assign(data + 1, int32_t(size - 1));
    } else {
      Message m(kNames[data[0] % (sizeof(kNames) / sizeof(kNames[0]))]);
      m.check(m.stream().write(data + 1, int32_t(size - 1)));
      m.take(input);
    }
    // Errors are the sender's answer; nothing else may go wrong.
    run(connector, input);
    run(connector, message(Message::kSubmitUndoData, {5, 0}));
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
