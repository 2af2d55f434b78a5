// The mouse routing of a window: one "mouse-move" window event in an
// 800 x 480 window of 500 views (a grid of 25 x 20), the pointer moving
// between two views far apart so that every event hit-tests (viewAtMouse),
// moves the hover (updateMouseOver: "mouse-exit" and "mouse-enter", the
// "hover" state) and delivers "mouse-move". Goal: under 20 us.
//
// Input to pixel under a private Xvfb: the main window embedded in a host
// window, its loop run as a host runs it at 40 fps (the descriptor watched,
// the timers on the real clock, the turns), an XTest motion onto a view
// with a hover colour until xcb_get_image shows that colour; 200 runs, each
// after the pointer left the view and its own colour came back, at phases
// of the render ticks spread over their period. Goals: a
// median of at most 15 ms and a maximum of at most 30 ms.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CTimerQueued.h"
#include "Core/CreatorTable.h"
#include "Platform/CClock.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowXcb.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CFillProbeView.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CIntervalTimer.h"
#include "UI/CStdEventBridge.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CViewState.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"

namespace {

using orv::CObject;
using orv::bench::check;
using orv::CString;
using orv::CView;

const orv::CreatorTable kRows[] = {
    {"core:timer", &orv::CTimerQueued::create, &orv::CTimerQueued::registerEvents},
    {"ui:interval-timer", &orv::CIntervalTimer::create, &orv::CIntervalTimer::registerEvents},
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:update-timer", &orv::CUpdateTimer::create, &orv::CUpdateTimer::registerEvents},
    {"ui:update-timer-group", &orv::CUpdateTimerGroup::create, &orv::CUpdateTimerGroup::registerEvents},
    {"test:fill-probe", &orv::test::CFillProbeView::create, &orv::test::CFillProbeView::registerEvents},
    {"ui:view", &CView::create, &CView::registerEvents},
    {"ui:view-state", &orv::CViewState::create, &orv::CViewState::registerEvents},
    {"ui:window-renderer", &orv::CWindowRenderer::create, &orv::CWindowRenderer::registerEvents},
    {"ui:window-shared-data", &orv::CWindowSharedData::create, &orv::CWindowSharedData::registerEvents},
    {nullptr, nullptr, nullptr},
};

constexpr int kColumns = 25;
constexpr int kGridRows = 20;
constexpr double kCellWidth = 32.0;
constexpr double kCellHeight = 24.0;

// The interface tree with its one window, the way the editor loads it.
class CWindowTree {
public:
  // kHover: the main window of 200 x 100 in the host window of the root's
  // "ParentWindow", with "cold" and "hot" side by side ("hot" green while
  // hovered); else the grid of 500 views in an own window.
  explicit CWindowTree(orv::IHostWindow* host = nullptr) {
    orv::plat::CMainLoop::instance().reset();
    orv::plat::CHeadlessDisplay::instance().reset();
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    orv::test::CDataSetBuilder& b = builder;
    if (host != nullptr)
      check(root->setAttrPtr(CString("ParentWindow"), host, false));
    std::vector<std::string> views;
    if (host != nullptr) {
      views.push_back(b.child("test:fill-probe", "cold", b.element({{"test-rgb", "ff0000"}})));
      views.push_back(b.child(
          "test:fill-probe", "hot",
          b.element({{"test-rgb", "0000ff"}}, {b.child("ui:view-state", "hover", b.element({{"test-rgb", "00ff00"}}))})));
    } else {
      for (int i = 0; i < kColumns * kGridRows; ++i)
        views.push_back(b.child("ui:view", "v" + std::to_string(i), b.element({})));
    }
    std::vector<std::string> timers{
        b.child("ui:update-timer", "render-timer", b.element({{"order-asc", "1000"}, {"fps", "40"}})),
        b.child("ui:interval-timer", "update-actual-pos-timer", b.element({{"interval", "0.3"}})),
    };
    std::vector<std::string> window{
        b.child("ui:window-renderer", "window-renderer",
                b.element({{"timer-tag", "ui:update-timer"}, {"fps", "40"}, {"is-main-window", host ? "1" : "0"}},
                          timers))};
    window.insert(window.end(), views.begin(), views.end());
    std::vector<std::string> ui{
        b.child("ui:window-shared-data", "window-shared-data", b.element({})),
        b.templ("ui:update-timer-group", "ui:update-timer-group", b.element({{"timer-tag", "core:timer"}})),
        b.templ("core:timer", "core:timer", b.element({})),
        b.templ("ui:update-timer", "ui:update-timer", b.element({{"order-asc", "0"}})),
        b.templ("ui:interval-timer", "ui:interval-timer", b.element({{"interval", "1.0"}})),
        b.child("ui:view", "win",
                b.element({{"width", host ? "200" : "800"}, {"height", host ? "100" : "480"},
                           {"window-alignment", "bottom"}},
                          window)),
    };
    data = b.finish(b.element({}, {b.child("ui:ui-event-bridge", "ui", b.element({}, ui))}));
    orv::CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    check(root->loadDataSet(reader, false));
    renderer = dynamic_cast<orv::CWindowRenderer*>(root->findObject(CString("ui.win.window-renderer")));
    if (renderer == nullptr || !renderer->isWindowOpen()) {
      std::fprintf(stderr, "InputBench: the window did not open\n");
      std::exit(1);
    }
    CView* win = renderer->getRootView();
    if (host != nullptr) {
      place("cold", orv::CViewRect{0, 0, 100, 100});
      place("hot", orv::CViewRect{100, 0, 100, 100});
    } else {
      for (int i = 0; i < kColumns * kGridRows; ++i)
        place("v" + std::to_string(i), orv::CViewRect{(i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight,
                                                      kCellWidth, kCellHeight});
    }
    check(win->updateLayout());
    origin = *renderer->getActualPos();
  }
  ~CWindowTree() {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
    orv::plat::CMainLoop::instance().reset();
  }
  CWindowTree(const CWindowTree&) = delete;
  CWindowTree& operator=(const CWindowTree&) = delete;

  void place(const std::string& name, const orv::CViewRect& rect) {
    auto* v = dynamic_cast<CView*>(root->findObject(CString(("ui.win." + name).c_str())));
    v->getArea().setRect(rect);
    renderer->getRootView()->getAreaGraph()->queueChanged(&v->getArea());
  }
  orv::CWindowRenderer* getRenderer() const noexcept { return renderer; }

  // One motion to the centre of the cell, in the window's points.
  void moveTo(int column, int row) {
    move.entry(CString("x")).setReal(origin.x + (column + 0.5) * kCellWidth);
    move.entry(CString("y")).setReal(origin.y + (row + 0.5) * kCellHeight);
    check(renderer->runEvent(CString("mouse-move"), move));
  }

private:
  orv::test::CDataSetBuilder builder;
  std::string data;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  orv::CWindowRenderer* renderer = nullptr;
  orv::CWindowRenderer::CPoint origin;
  orv::CAttrMap move;
};

void motionRouting(benchmark::State& state) {
  CWindowTree tree;
  bool far = false;
  for (auto _ : state) {
    far = !far;
    if (far)
      tree.moveTo(kColumns - 2, kGridRows - 3);
    else
      tree.moveTo(1, 2);
  }
}

// The host's window as an editor view hands it over.
class CHost final : public orv::IHostWindow {
public:
  uint64_t getHostWindowId() const noexcept override { return id; }
  bool requestHostResize(int32_t, int32_t) override { return true; }
  uint64_t id = 0;
};

double nowMs() {
  return double(orv::plat::CClock::systemNanos()) * 1e-6;
}

// Input to pixel: milliseconds of each run, empty with the reason in error.
std::vector<double> inputToPixel(int runs, std::string& error) {
  orv::test::CXvfb xvfb;
  if (!xvfb.start(error))
    return {};
  orv::test::CXTest xtest;
  if (!xtest.open(error))
    return {};
  xcb_connection_t* c = xtest.connection();
  const std::string resources = "Xft.dpi:\t96\n";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                      uint32_t(resources.size()), resources.data());
  constexpr int16_t kHostX = 30, kHostY = 40;
  CHost host;
  const xcb_window_t hostWindow = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, hostWindow, xtest.root(), kHostX, kHostY, 400, 300, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_map_window(c, hostWindow);
  xtest.sync();
  host.id = hostWindow;
  orv::plat::CXcbDisplay& display = orv::plat::CXcbDisplay::instance();
  orv::plat::CDisplay::setCurrent(&display);
  std::vector<double> times;
  {
    CWindowTree tree(&host);
    auto* native = dynamic_cast<orv::plat::CNativeWindowXcb*>(tree.getRenderer()->getNativeWindow());
    orv::plat::CMainLoop& loop = orv::plat::CMainLoop::instance();
    // The pixel in the middle of "hot": B, G, R as one number.
    const auto hotPixel = [&]() -> uint32_t {
      xcb_get_image_reply_t* image = xcb_get_image_reply(
          c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(native->nativeId()), 150, 50, 1, 1, ~0u),
          nullptr);
      if (image == nullptr)
        return 0xFFFFFFFFu;
      const uint8_t* p = xcb_get_image_data(image);
      const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      std::free(image);
      return rgb;
    };
    double last = nowMs();
    // One host loop turn: the watch, the timers due by the real clock, the turns.
    const auto turn = [&] {
      loop.pollWatches(1);
      const double now = nowMs();
      if (now - last >= 1.0) {
        loop.advance(uint64_t(now - last));
        last += double(uint64_t(now - last));
      }
      loop.runPending();
      loop.runTurns();
    };
    // Until the pixel shows the colour; false after a second.
    const auto until = [&](uint32_t rgb) {
      const double end = nowMs() + 1000.0;
      while (hotPixel() != rgb) {
        if (nowMs() >= end)
          return false;
        turn();
      }
      return true;
    };
    if (native == nullptr || !until(0x0000FFu)) {
      error = "the window never showed its views";
      times.clear();
    } else {
      for (int i = 0; i < runs; ++i) {
        xtest.motion(kHostX + 50, kHostY + 50 + (i % 3));
        if (!until(0x0000FFu)) {
          error = "the hover colour never went";
          break;
        }
        // Input comes at any phase of the render ticks: a spread wait first.
        const double settle = nowMs() + double((i * 37) % 25);
        while (nowMs() < settle)
          turn();
        const double start = nowMs();
        xtest.motion(kHostX + 150, kHostY + 50 + (i % 3));
        if (!until(0x00FF00u)) {
          error = "the hover colour never showed";
          break;
        }
        times.push_back(nowMs() - start);
      }
    }
  }
  orv::plat::CDisplay::setCurrent(nullptr);
  display.close();
  xcb_destroy_window(c, hostWindow);
  xtest.sync();
  if (!error.empty())
    times.clear();
  return times;
}

} // namespace

int main(int argc, char** argv) {
  check(CObject::registerCreators(kRows));
  benchmark::RegisterBenchmark("input/motion-routing-500-views", motionRouting);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.2", results))
    return 1;
  std::printf("\n%-58s %12s %14s\n", "row", "measured", "goal");
  const double routing = results.best("input/motion-routing-500-views");
  if (routing >= 0)
    std::printf("%-58s %9.2f us %14s%s\n", "routing of one motion event, 500 views", routing * 1e6, "< 20 us",
                routing >= 20e-6 ? "  over the goal" : "");
  std::string error;
  std::vector<double> times = inputToPixel(200, error);
  if (times.empty()) {
    std::printf("%-58s %12s (%s)\n", "input to pixel under Xvfb at 40 fps", "not measured", error.c_str());
    return 0;
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double maximum = times.back();
  std::printf("%-58s %9.2f ms %14s%s\n", "input to pixel under Xvfb at 40 fps, median of 200", median, "<= 15 ms",
              median > 15.0 ? "  over the goal" : "");
  std::printf("%-58s %9.2f ms %14s%s\n", "input to pixel under Xvfb at 40 fps, maximum of 200", maximum, "<= 30 ms",
              maximum > 30.0 ? "  over the goal" : "");
  return 0;
}
