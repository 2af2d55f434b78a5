// The read-out's part of a knob drag at scale 1, on the product's instance
// in the process: a drag step of the delay's interface parameter (inside an
// open edit: "change-param", the local value, the poll and the echo) with a
// knob read-out (52 x 18) on the same bridge, which composes the value's
// text, sets it as its "title" and is laid out again; beside the same step
// with no read-out in the same run. The difference is the read-out's update.
// Goal: at most 50 us per value.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioWrapper.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "BenchSupport.h"
#include "Core/CApplication.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"
#include "Core/EmbeddedResourceRow.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Support/MakeChild.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"
#include "UI/CElementRecord.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Resources/CFontObject.h"

namespace {

using orv::CObject;
using orv::CString;
using Attrs = std::vector<std::pair<std::string, std::string>>;

constexpr double kGoal = 50e-6;

class CBenchWrapper : public orv::CAudioWrapper {
public:
  void setHostParamValue(int32_t, double) override {}
  void onProgramChanged(const orv::CUpdateRecord*) override {}
  void beginHostEdit(int32_t) override {}
  void endHostEdit(int32_t) override {}
};

// A control that only takes its interface parameter.
class CBenchControl : public CObject, public orv::CUIParamUpdateHandler {
public:
  static CObject* create() { return new CBenchControl(); }
  static void registerEvents(orv::CClassInfo* info) { CObject::registerEvents(info); }
};

// The compact font's size: 6-pixel glyphs (codes 32 to 255), ascent 8, descent 2.
orv::CFont* makeFont() {
  orv::CFont* f = orv::orvNew<orv::CFont>();
  const uint32_t pixels[5 * 7] = {};
  for (int code = 0; code < 256; ++code) {
    orv::CImage* image = f->images.addImage();
    if (code < 32)
      continue;
    orv::CImageLayerData& d = image->addLayer()->data;
    orv::bench::check(d.setPixels(5, 7, 0, -7, 1.0, 0, 1, 255, pixels, 32));
    d.advance = code == ' ' ? 3.0 : 6.0;
  }
  f->ascent = 8;
  f->descent = 2;
  f->height = 10;
  return f;
}

CObject* make(CObject* parent, const char* tag, const char* name, const Attrs& attrs) {
  CObject* child = nullptr;
  if (orv::CError* err = orv::test::makeChild(parent, tag, name, attrs, child)) {
    orv::logAndRelease(err);
    return nullptr;
  }
  return child;
}

// The instance and an editor's tree on it: the client over the uni
// connector, the delay's bridge, a window and, with a read-out, a knob
// read-out on the bridge; else a control with its interface parameter.
struct CEditor {
  std::unique_ptr<CBenchWrapper> wrapper;
  orv::CParamInterfaceClientConnector* connector = nullptr;
  orv::CUIParam* param = nullptr;
  orv::CReadOut* readout = nullptr;
  orv::CView* window = nullptr;
  CObject* ui = nullptr;
  orv::CRecordingViewSink sink;

  ~CEditor() {
    if (ui != nullptr)
      ui->destroy();
  }
  bool open(bool withReadout) {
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
    make(ui, "audio:interface-client", "interface-client",
         {{"client-connector", "^interface-client-connector"},
          {"group-names-param", "plugin.modMain.io-params.group-names"}});
    make(ui, "ui:param-bridge", "delay-bridge",
         {{"param", "plugin.modMain.modTandemEcho.delay"}, {"interface-client", "ui.interface-client"}});
    for (int i = 0; i < 3 && connector != nullptr; ++i)
      orv::logAndRelease(connector->poll());
    auto* font = static_cast<orv::CFontObject*>(make(ui, "font", "font", {}));
    if (font == nullptr)
      return false;
    font->style[orv::CFontObject::kRegular] = makeFont();
    ui->addRuntimeTemplate(make(ui, "core:object", "ui-param-template", {}), CString("ui:ui-param"));
    window = static_cast<orv::CView*>(make(ui, "ui:view", "win", {}));
    if (window == nullptr)
      return false;
    window->setWindowSink(&sink);
    window->getArea().setRect(orv::CViewRect{0, 0, 200, 100});
    if (withReadout) {
      readout = static_cast<orv::CReadOut*>(make(window, "ui:readout", "readout",
                                                 {{"bridge", "ui.delay-bridge"},
                                                  {"group-selector", "0"},
                                                  {"ui-param-tag", "ui-param-template"},
                                                  {"font-name", "ui.font"},
                                                  {"width", "52"},
                                                  {"height", "18"},
                                                  {"placement", "top"},
                                                  {"text-alignment", "center"},
                                                  {"is-read-only", "true"},
                                                  {"accept-chars", "0123456789.,-"},
                                                  {"max-paragraph-length", "7"},
                                                  {"element", "0"}}));
      param = readout != nullptr ? readout->getValueParam() : nullptr;
    } else {
      CObject* control = make(ui, "bench:control", "delay", {});
      if (control != nullptr)
        param = static_cast<orv::CUIParam*>(
            make(control, "ui:ui-param", "ui-param", {{"bridge", "ui.delay-bridge"}, {"group-selector", "0"}}));
    }
    if (orv::CError* err = window->updateLayout()) {
      orv::logAndRelease(err);
      return false;
    }
    return connector != nullptr && param != nullptr && param->isActive();
  }
};

// One drag step: a new value, and the window laid out as its render does.
void dragSteps(benchmark::State& state, bool withReadout) {
  CEditor editor;
  if (!editor.open(withReadout)) {
    state.SkipWithError("the editor did not open");
    return;
  }
  orv::CUIParam* p = editor.param;
  p->beginEdit();
  orv::CElementRecord record;
  int step = 0;
  for (auto _ : state) {
    record[0] = 0.3 + 0.0001 * double(step++ % 1000);
    p->setNormValue(0, -1, record);
    orv::bench::check(editor.window->updateLayout());
  }
  p->endEdit();
  if (withReadout && editor.readout->getDisplayText().isEmpty())
    state.SkipWithError("the read-out shows no text");
}

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-readout-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  orv::CApplication::startLibrary(orv::getProductIdentity());
  orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
  if (orv::CError* err = orv::createApplication()) {
    orv::logAndRelease(err);
    return 1;
  }
  orv::CClassInfo* info = CObject::newClassInfo();
  CBenchControl::registerEvents(info);
  orv::logAndRelease(CObject::registerCreator(CString("bench:control"), &CBenchControl::create, info));
  benchmark::RegisterBenchmark("readout/drag-step-1", dragSteps, true);
  benchmark::RegisterBenchmark("uiparam/drag-step", dragSteps, false);
  orv::bench::CBestTimes results;
  const bool ran = orv::bench::runBenchmarks(argc, argv, "0.2", results);
  orv::finalizeApplication();
  if (!ran)
    return 1;
  const double with = results.best("readout/drag-step-1");
  const double without = results.best("uiparam/drag-step");
  if (with < 0 || without < 0)
    return 1;
  const double update = with - without;
  std::printf("\n%-44s %10s %8s\n", "one drag step (us)", "time", "goal");
  std::printf("%-44s %10.2f\n", "interface parameter, no read-out", without * 1e6);
  std::printf("%-44s %10.2f\n", "interface parameter and a knob read-out", with * 1e6);
  std::printf("%-44s %10.2f %8.0f%s\n", "the read-out's update at scale 1", update * 1e6, kGoal * 1e6,
              update > kGoal ? "  over the goal" : "");
  return 0;
}
