// One drag step through an interface parameter on the product's instance in
// the process (setNormValue inside an open edit: "change-param", the local
// application, the poll and the echo), beside the raw client path in the
// same run ("change-param", then a poll of the connector). Goal: the
// interface parameter at most 2x the raw path.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioWrapper.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "BenchSupport.h"
#include "Core/CApplication.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/MakeChild.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamUpdateHandler.h"

namespace {

class CBenchWrapper : public orv::CAudioWrapper {
public:
  void setHostParamValue(int32_t, double) override {}
  void onProgramChanged(const orv::CUpdateRecord*) override {}
  void beginHostEdit(int32_t) override {}
  void endHostEdit(int32_t) override {}
};

// A control that only takes its interface parameter.
class CBenchControl : public orv::CObject, public orv::CUIParamUpdateHandler {
public:
  static orv::CObject* create() { return new CBenchControl(); }
  static void registerEvents(orv::CClassInfo* info) { orv::CObject::registerEvents(info); }
};

// The raw path's listener: takes the echo and does nothing.
class CNullListener : public orv::CParamInterfaceParamListener {
public:
  orv::CError* onParamInfo(orv::CInputStream&) override { return nullptr; }
  void onParamValue(const orv::CAudioParamChange&) override {}
};

using Attrs = std::vector<std::pair<std::string, std::string>>;

orv::CObject* make(orv::CObject* parent, const char* tag, const char* name, const Attrs& attrs) {
  orv::CObject* child = nullptr;
  if (orv::CError* err = orv::test::makeChild(parent, tag, name, attrs, child)) {
    orv::logAndRelease(err);
    return nullptr;
  }
  return child;
}

// The instance and an editor's tree on it: the client over the uni
// connector, the delay's bridge and a control with its interface parameter.
struct CEditor {
  std::unique_ptr<CBenchWrapper> wrapper;
  orv::CParamInterfaceClientConnector* connector = nullptr;
  orv::CAudioInterfaceClient* client = nullptr;
  orv::CUIParam* param = nullptr;
  orv::CObject* ui = nullptr;

  ~CEditor() {
    if (ui != nullptr)
      ui->destroy();
  }
  bool open() {
    wrapper = std::make_unique<CBenchWrapper>();
    if (orv::CError* err = wrapper->init()) {
      orv::logAndRelease(err);
      return false;
    }
    wrapper->onHostInitialized();
    ui = make(wrapper->getRootObject(), "ui:ui-event-bridge", "ui", {});
    if (ui == nullptr)
      return false;
    connector = static_cast<orv::CParamInterfaceClientConnector*>(
        make(ui, "other:param-interface-client-connector-uni", "interface-client-connector",
             {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", "40"}}));
    client = static_cast<orv::CAudioInterfaceClient*>(
        make(ui, "audio:interface-client", "interface-client",
             {{"client-connector", "^interface-client-connector"},
              {"group-names-param", "plugin.modMain.io-params.group-names"}}));
    make(ui, "ui:param-bridge", "delay-bridge",
         {{"param", "plugin.modMain.modTandemEcho.delay"}, {"interface-client", "ui.interface-client"}});
    for (int i = 0; i < 3 && connector != nullptr; ++i)
      orv::logAndRelease(connector->poll());
    orv::CObject* control = make(ui, "bench:control", "delay", {});
    if (control != nullptr)
      param = static_cast<orv::CUIParam*>(
          make(control, "ui:ui-param", "ui-param", {{"bridge", "ui.delay-bridge"}, {"group-selector", "0"}}));
    return connector != nullptr && client != nullptr && param != nullptr && param->isActive();
  }
};

void uiParamStep(benchmark::State& state) {
  CEditor editor;
  if (!editor.open()) {
    state.SkipWithError("the editor did not open");
    return;
  }
  orv::CUIParam* p = editor.param;
  p->beginEdit();
  orv::CElementRecord record;
  int step = 0;
  for (auto _ : state) {
    record[0] = (step++ & 1) != 0 ? 0.52 : 0.54;
    p->setNormValue(0, -1, record);
  }
  p->endEdit();
}

void rawStep(benchmark::State& state) {
  CEditor editor;
  if (!editor.open()) {
    state.SkipWithError("the editor did not open");
    return;
  }
  orv::CAudioParam* delay =
      editor.wrapper->getCollector()->findParam(orv::CString("plugin.modMain.modTandemEcho.delay"));
  CNullListener listener;
  const int32_t id = editor.client->addParamListener(delay->getName(), &listener);
  orv::logAndRelease(editor.connector->poll());
  const int32_t undo = editor.client->createUndoData(orv::CString("Delay change"), false, -1);
  double value = 1.04;
  orv::CAudioParamChange change;
  change.group = 0;
  change.count = 1;
  change.setFormat(delay->getValues().getFormat());
  change.values = &value;
  int step = 0;
  for (auto _ : state) {
    value = (step++ & 1) != 0 ? 1.04 : 1.08;
    editor.client->changeParam(id, change, undo);
    orv::logAndRelease(editor.connector->poll());
  }
  editor.client->submitUndoData(undo, orv::emptyString);
}

BENCHMARK(uiParamStep)->Name("uiparam/drag-step");
BENCHMARK(rawStep)->Name("raw/change-param-poll");

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-uiparam-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  orv::CApplication::startLibrary(orv::getProductIdentity());
  orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
  if (orv::CError* err = orv::createApplication()) {
    orv::logAndRelease(err);
    return 1;
  }
  orv::CClassInfo* info = orv::CObject::newClassInfo();
  CBenchControl::registerEvents(info);
  orv::logAndRelease(orv::CObject::registerCreator(orv::CString("bench:control"), &CBenchControl::create, info));
  orv::bench::CBestTimes results;
  const bool ran = orv::bench::runBenchmarks(argc, argv, "0.2", results);
  orv::finalizeApplication();
  if (!ran)
    return 1;
  const double ui = results.best("uiparam/drag-step");
  const double raw = results.best("raw/change-param-poll");
  if (ui < 0 || raw <= 0)
    return 1;
  std::printf("\n%-24s %10s\n", "one drag step", "us");
  std::printf("%-24s %10.2f\n", "raw client path", raw * 1e6);
  std::printf("%-24s %10.2f\n", "interface parameter", ui * 1e6);
  std::printf("%-24s %9.2fx (goal 2.00x: %s)\n", "ratio", ui / raw, ui / raw <= 2.0 ? "met" : "MISSED");
  return 0;
}
