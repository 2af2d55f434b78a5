// One frame of the Out level meter in an 800 x 480 window at scales 1 and
// 2, with only the meter animating: a new record for each of its two
// channels, the meter's prepareDraw (segments, paint-layer rectangles,
// sprites) and the repaint of the 256 x 128 sectors it touches, each sector
// refilled (the views beneath it) and the meter painted within it. Printed
// as the share of one core at 60 frames a second; goal under 2 % at both
// scales. Beside it, the fill of the whole window, which a frame that
// repainted more than the meter's own sectors would add.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioVizDataMeter.h"
#include "BenchSupport.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CreatorTable.h"
#include "Other/CColor.h"
#include "Other/CLinearBitmap.h"
#include "Support/MakeChild.h"
#include "UI/CLevelMeterListener.h"
#include "UI/CMinMax.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"

namespace {

using orv::CError;
using orv::CObject;
using orv::CString;
using orv::CView;

const orv::CreatorTable kRows[] = {
    {"core:object", &CObject::create, &CObject::registerEvents},
    {"ui:level-meter", &orv::CLevelMeter::create, &orv::CLevelMeter::registerEvents},
    {"ui:level-meter-listener", &orv::CLevelMeterListener::create, &orv::CLevelMeterListener::registerEvents},
    {"ui:min-max", &orv::CMinMax::create, &orv::CMinMax::registerEvents},
    {"ui:ruler", &orv::CRuler::create, &orv::CRuler::registerEvents},
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:view", &CView::create, &CView::registerEvents},
    {nullptr, nullptr, nullptr},
};

using orv::bench::check;
using Attrs = std::vector<std::pair<const char*, const char*>>;

CObject* add(CObject* parent, const char* tag, const char* name, const Attrs& attrs) {
  CObject* made = nullptr;
  check(orv::test::makeChild(parent, tag, name, attrs, made));
  check(made->runPendingAttrHandlers());
  return made;
}

void setAll(CObject* o, const Attrs& attrs) {
  for (const auto& [k, v] : attrs)
    check(o->setAttrStringFromDataSet(CString(k), CString(v), false));
}

constexpr int32_t kSectorWidth = 256;
constexpr int32_t kSectorHeight = 128;

class CMeterWindow {
public:
  explicit CMeterWindow(double scale) : scale(scale) {
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    CObject* ui = nullptr;
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    add(ui, "ui:min-max", "range", {{"min", "-60"}, {"max", "6"}, {"scale-power", "1"}});
    CObject* made = nullptr;
    check(ui->addChild(made, CString("ui:view"), CString("win"), false));
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setScale(scale, scale);
    window->getArea().setRect(orv::CViewRect{0, 0, 800 * scale, 480 * scale});
    check(window->init());
    check(window->postInit());
    check(window->initChilds());
    auto* box = static_cast<CView*>(add(window, "ui:view", "out",
                                        {{"placement", "overlay"}, {"outer-border", "L546 T312"},
                                         {"width", "200"}, {"height", "44"}}));
    check(box->addChild(made, CString("ui:level-meter"), CString("meter"), false));
    meter = static_cast<orv::CLevelMeter*>(made);
    setAll(meter, {{"placement", "top"}, {"height", "14"}, {"color", "LevelMeter"}, {"min-max", "ui.range"},
                   {"ruler-scale", "^.ruler"}, {"lamp-size", "4"}, {"zone-yellow", "-12"}, {"zone-red", "0"},
                   {"is-peak-shown", "1"}, {"is-update-ruler-scale", "1"}, {"combo-mode", "sum"},
                   {"combo-mode-peak", "max"}, {"out-format", "%0.1f"}});
    check(meter->init());
    check(meter->postInit());
    listener = static_cast<orv::CLevelMeterListener*>(
        add(meter, "ui:level-meter-listener", "listener", {{"viz-name", "out"}}));
    check(meter->initChilds());
    add(box, "ui:ruler", "ruler",
        {{"placement", "bottom"}, {"ruler-size", "30"}, {"hairline-lengths", "4 5 6 8"}, {"min-max", "ui.range"},
         {"ruled-view", "^.meter"}});
    window->getAreaGraph()->queueChanged(&box->getArea());
    check(window->updateLayout());
    check(sector.resize(kSectorWidth, kSectorHeight, true));
    check(whole.resize(int32_t(800 * scale), int32_t(480 * scale), true));
    background.setLinear(60, 64, 70);
    frame();
  }
  ~CMeterWindow() {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CMeterWindow(const CMeterWindow&) = delete;
  CMeterWindow& operator=(const CMeterWindow&) = delete;

  // A record per channel, the meter prepared and its sectors repainted.
  void frame() {
    sink.sprites.clear();
    phase += 0.05;
    for (int32_t c = 0; c < 2; ++c) {
      orv::CAudioVizDataMeter m;
      m.channel = c;
      m.averageLevel = 0.25 + 0.2 * std::sin(phase + c);
      m.peakLevel = m.averageLevel * 1.4;
      m.time = phase;
      listener->onVizData(CString("out"), m);
    }
    meter->runPrepareDraw();
    const orv::CIntRect r = meter->getArea().getPixelRect();
    for (int32_t sy = r.y / kSectorHeight * kSectorHeight; sy < r.y + r.height; sy += kSectorHeight)
      for (int32_t sx = r.x / kSectorWidth * kSectorWidth; sx < r.x + r.width; sx += kSectorWidth) {
        orv::CLinearBitmap::fillRectColor(sector, sector.bounds(), background, 255, 1.0);
        orv::CPaintContext context{&sector, sx, sy, sector.bounds(), 0};
        meter->paint(context);
        ++sectors;
      }
  }
  void fillWindow() { orv::CLinearBitmap::fillRectColor(whole, whole.bounds(), background, 255, 1.0); }
  int32_t sectorsPerFrame() const { return frames > 0 ? sectors / frames : 0; }
  int32_t sectors = 0;
  int32_t frames = 1;

private:
  double scale;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CView* window = nullptr;
  orv::CLevelMeter* meter = nullptr;
  orv::CLevelMeterListener* listener = nullptr;
  orv::CRecordingViewSink sink;
  orv::CLinearBitmap sector;
  orv::CLinearBitmap whole;
  orv::CColor background;
  double phase = 0.0;
};

void meterFrame(benchmark::State& state, double scale) {
  CMeterWindow window(scale);
  window.sectors = 0;
  window.frames = 0;
  for (auto _ : state) {
    window.frame();
    ++window.frames;
  }
  state.counters["sectors"] = double(window.sectorsPerFrame());
}

void windowFill(benchmark::State& state, double scale) {
  CMeterWindow window(scale);
  for (auto _ : state)
    window.fillWindow();
}

} // namespace

int main(int argc, char** argv) {
  check(CObject::registerCreators(kRows));
  for (int scale : {1, 2}) {
    benchmark::RegisterBenchmark(("meter/frame-" + std::to_string(scale)).c_str(), meterFrame, double(scale));
    benchmark::RegisterBenchmark(("meter/window-fill-" + std::to_string(scale)).c_str(), windowFill, double(scale));
  }
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  std::printf("\n%-36s %10s %12s %8s\n", "case", "us", "% at 60 fps", "goal");
  for (int scale : {1, 2}) {
    const double frame = results.best("meter/frame-" + std::to_string(scale));
    const double fill = results.best("meter/window-fill-" + std::to_string(scale));
    if (frame < 0 || fill < 0)
      continue;
    const double share = frame * 60 * 100;
    std::printf("meter frame at scale %d               %10.1f %12.2f %7.0f%%%s\n", scale, frame * 1e6, share, 2.0,
                share >= 2.0 ? "  over the goal" : "");
    std::printf("whole-window fill at scale %d         %10.1f %12.2f\n", scale, fill * 1e6, fill * 60 * 100);
  }
  return 0;
}
