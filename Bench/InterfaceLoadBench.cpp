// Opening the product's editor without a window, in the process, beside an
// instance: the compiled "UserInterface.xml" loaded into a new interface
// root (as the editor's attach does, which lays the main window out once),
// the main window's whole layout again as at its first, and one full
// headless render of it at scale 1, each timed on its own; the three
// together beside the goal of 30 ms. The compiled data set's size is
// printed too.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Audio/CAudioWrapper.h"
#include "BenchSupport.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Other/CLinearBitmap.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"
#include "UI/CHeadlessRender.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"

namespace {

using orv::CObject;
using orv::CString;
using Clock = std::chrono::steady_clock;

constexpr double kGoal = 30e-3;
// Editors opened per repetition: each phase is a small part of an open, so
// the rounds are counted, not grown to a minimum time.
constexpr int kRounds = 10;

class CBenchWrapper : public orv::CAudioWrapper {
public:
  void setHostParamValue(int32_t, double) override {}
  void onProgramChanged(const orv::CUpdateRecord*) override {}
  void beginHostEdit(int32_t) override {}
  void endHostEdit(int32_t) override {}
};

std::unique_ptr<CBenchWrapper> gInstance;

enum class EPhase { Load, Layout, Render };

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// One editor opened and closed; the phase's time goes to the state.
void openEditor(benchmark::State& state, EPhase phase) {
  for (auto _ : state) {
    CObject* root = nullptr;
    orv::bench::check(orv::CApplication::get()->initRootObject(root, CString()));
    orv::bench::check(root->setAttrInt(CString("IsVST3"), 1, true));
    orv::bench::check(root->setAttrPtr(CString("BaseConnectorRootPtr"), gInstance->getRootObject(), true));
    Clock::time_point at = Clock::now();
    orv::bench::check(root->loadXMLData(CString("UserInterface.xml"), false));
    double took = seconds(at);
    auto* window = dynamic_cast<orv::CView*>(root->findObject(CString("ui.main-window")));
    if (window == nullptr) {
      root->destroy();
      state.SkipWithError("no main window");
      return;
    }
    // The window's open has laid it out inside the load: the layout timed
    // is the whole window's again, as at its first.
    window->getAreaGraph()->queueChanged(&window->getArea());
    at = Clock::now();
    orv::bench::check(window->updateLayout());
    if (phase == EPhase::Layout)
      took = seconds(at);
    orv::CLinearBitmap picture;
    at = Clock::now();
    orv::bench::check(orv::CHeadlessRender::render(window, picture, 0, 0));
    if (phase == EPhase::Render)
      took = seconds(at);
    state.SetIterationTime(took);
    root->destroy();
  }
}

void BM_Load(benchmark::State& s) { openEditor(s, EPhase::Load); }
void BM_FirstLayout(benchmark::State& s) { openEditor(s, EPhase::Layout); }
void BM_FullRender(benchmark::State& s) { openEditor(s, EPhase::Render); }

} // namespace

int main(int argc, char** argv) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-interface-load-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  orv::CApplication::startLibrary(orv::getProductIdentity());
  orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
  if (orv::CError* err = orv::createApplication()) {
    orv::logAndRelease(err);
    return 1;
  }
  gInstance = std::make_unique<CBenchWrapper>();
  orv::bench::check(gInstance->init());
  gInstance->onHostInitialized();
  const orv::CResourceRegistry::CEntry* data = orv::CResourceRegistry::find(CString("UserInterface.xml"));
  benchmark::RegisterBenchmark("interface/load", BM_Load)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("interface/first-layout", BM_FirstLayout)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("interface/full-render", BM_FullRender)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMillisecond);
  orv::bench::CBestTimes results;
  const bool ran = orv::bench::runBenchmarks(argc, argv, "0.5", results);
  gInstance.reset();
  orv::finalizeApplication();
  if (!ran)
    return 1;
  const double load = results.best("interface/load");
  const double layout = results.best("interface/first-layout");
  const double render = results.best("interface/full-render");
  if (load < 0 || layout < 0 || render < 0)
    return 1;
  const double total = load + layout + render;
  std::printf("\n%-48s %10s %8s\n", "the main window at scale 1 (ms)", "time", "goal");
  std::printf("%-48s %10.2f\n", "loading \"UserInterface.xml\"", load * 1e3);
  std::printf("%-48s %10.2f\n", "the whole layout, as at the first", layout * 1e3);
  std::printf("%-48s %10.2f\n", "one full render", render * 1e3);
  std::printf("%-48s %10.2f %8.0f%s\n", "together", total * 1e3, kGoal * 1e3, total > kGoal ? "  over the goal" : "");
  std::printf("%-48s %10d\n", "the compiled data set (bytes)", data != nullptr ? int(data->size) : -1);
  return 0;
}
