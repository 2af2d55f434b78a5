// A window's sector map: a root view of 800 x 480 points at pixel ratio 2
// (1600 x 960 pixels) holding 300 views, 260 in a grid and 40 stacked in one
// sector. Times a rebuild of the grid (the rows change, the sectors are
// reused and every view joins them again), the invalidation of every view's
// rectangle and a hit test in the stacked sector, and prints them against
// the goals: under 0.5 ms, 50 us and 1 us. The window's shared data times a
// mouse-over update whose innermost view is unchanged (under 0.2 us) and one
// that moves between the leaves of two chains of six views (under 5 us: the
// five views of one chain leave, those of the other enter).

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CreatorTable.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CSectorMap.h"
#include "UI/CStdEventBridge.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowSharedData.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orv::CError;
using orv::CObject;
using orv::CString;
using orv::CView;

const orv::CreatorTable kRows[] = {
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:view", &CView::create, &CView::registerEvents},
    {"ui:window-shared-data", &orv::CWindowSharedData::create, &orv::CWindowSharedData::registerEvents},
    {nullptr, nullptr, nullptr},
};

using orv::bench::check;

class CWindow {
public:
  CWindow() {
    check(CObject::registerCreators(kRows));
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    CObject* ui = nullptr;
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    CObject* made = nullptr;
    check(ui->addChild(made, CString("ui:window-shared-data"), CString("window-shared-data"), false));
    windowData = static_cast<orv::CWindowSharedData*>(made);
    check(made->init());
    check(made->postInit());
    check(made->initChilds());
    check(ui->addChild(made, CString("ui:view"), CString("win"), false));
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setScale(2.0, 2.0);
    apply(window, 0, 0, 800, 480, true);
    for (int r = 0; r < 13; ++r)
      for (int c = 0; c < 20; ++c)
        add(40 * c, 120 + 27 * r, 36, 24);
    for (int k = 0; k < 40; ++k)
      add(4 + k, 4 + k, 60, 40);
    // The chains live in a window of their own, outside the sector map's.
    check(ui->addChild(made, CString("ui:view"), CString("hover"), false));
    hoverWindow = static_cast<CView*>(made);
    hoverWindow->setWindowSink(&hoverSink);
    apply(hoverWindow, 0, 0, 200, 200, true);
    for (int chain = 0; chain < 2; ++chain) {
      CView* parent = hoverWindow;
      for (int depth = 0; depth < 5; ++depth) {
        CObject* child = nullptr;
        CString name("c");
        name += CString::fromInt(depth);
        check(parent->addChild(child, CString("ui:view"), name + (chain == 0 ? "a" : "b"), false));
        parent = static_cast<CView*>(child);
        apply(parent, 4, 4, 100 - 10 * depth, 100 - 10 * depth, false);
      }
      leaves[chain] = parent;
    }
    check(hoverWindow->initChilds());
    check(window->initChilds());
    window->getAreaGraph()->queueChanged(&window->getArea());
    check(window->updateLayout());
    map.setup(window, 1600, 960, 2.0);
  }
  ~CWindow() {
    map.destroy();
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  void rebuild() {
    tall = !tall;
    map.setup(window, 1600, tall ? 1100 : 960, 2.0);
  }
  void invalidateAll() {
    for (CView* v : views) {
      const orv::CIntRect& p = v->getArea().getPixelRect();
      map.invalidateRect(orv::CViewRect{double(p.x), double(p.y), double(p.width), double(p.height)}, v);
    }
    map.dirtySet.clear();
  }
  CView* hit() const { return map.viewAt(false, false, 90.0, 90.0); }
  // The mouse stays over one leaf, or goes to the other chain's leaf.
  void hoverSame() { check(windowData->updateMouseOver(leaves[0])); }
  void hoverOther() {
    other = !other;
    check(windowData->updateMouseOver(leaves[other ? 1 : 0]));
  }
  int32_t chainLength() const { return windowData->getMouseOverChain().count(); }
  int32_t viewsInFirstSector() const {
    int32_t n = 0;
    for (auto* node = map.sectorAt(0, 0)->zLists.first(); node != nullptr; node = decltype(map.sectorAt(0, 0)->zLists)::next(node))
      n += node->value.count();
    return n;
  }
  size_t viewCount() const { return views.size(); }

private:
  void apply(CView* view, int x, int y, int w, int h, bool isWindow) {
    char pos[32];
    std::snprintf(pos, sizeof pos, "L%d T%d", x, y);
    const std::pair<const char*, std::string> attrs[] = {
        {"placement", isWindow ? "none" : "window-overlay"},
        {"outer-border", std::string(pos)},
        {"width", std::to_string(w)},
        {"height", std::to_string(h)},
    };
    for (const auto& [name, text] : attrs)
      if (!isWindow || std::string(name) == "width" || std::string(name) == "height")
        check(view->setAttrStringFromDataSet(CString(name), CString(text.c_str()), false));
    check(view->init());
    check(view->postInit());
    if (!isWindow)
      check(view->initChilds());
  }
  void add(int x, int y, int w, int h) {
    CObject* made = nullptr;
    CString name("v");
    name += CString::fromInt(int32_t(views.size()));
    check(window->addChild(made, CString("ui:view"), name, false));
    views.push_back(static_cast<CView*>(made));
    apply(views.back(), x, y, w, h, false);
  }

  orv::CRecordingViewSink sink;
  orv::CRecordingViewSink hoverSink;
  orv::CSectorMap map;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CView* window = nullptr;
  orv::CWindowSharedData* windowData = nullptr;
  CView* hoverWindow = nullptr;
  std::vector<CView*> views;
  CView* leaves[2] = {nullptr, nullptr};
  bool tall = false;
  bool other = false;
};

CWindow* gWindow = nullptr;

void rebuild(benchmark::State& state) {
  for (auto _ : state)
    gWindow->rebuild();
}

void invalidateAll(benchmark::State& state) {
  for (auto _ : state)
    gWindow->invalidateAll();
}

void viewAt(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(gWindow->hit());
}

void hoverSame(benchmark::State& state) {
  gWindow->hoverSame();
  for (auto _ : state)
    gWindow->hoverSame();
}

void hoverOther(benchmark::State& state) {
  for (auto _ : state)
    gWindow->hoverOther();
}

} // namespace

int main(int argc, char** argv) {
  CWindow window;
  gWindow = &window;
  // The hit test walks the stacked views: 40 of them and the window.
  if (window.viewsInFirstSector() < 41 || window.hit() == nullptr) {
    std::fprintf(stderr, "WindowBench: the first sector holds %d views, not the 40 stacked ones and the window\n",
                 int(window.viewsInFirstSector()));
    return 1;
  }
  window.hoverSame();
  if (window.chainLength() != 6) {
    std::fprintf(stderr, "WindowBench: the mouse-over chain holds %d views, not 6\n", int(window.chainLength()));
    return 1;
  }
  benchmark::RegisterBenchmark("sectors/setup-rebuild", rebuild);
  benchmark::RegisterBenchmark("sectors/invalidate-300", invalidateAll);
  benchmark::RegisterBenchmark("sectors/view-at", viewAt);
  benchmark::RegisterBenchmark("mouse-over/unchanged", hoverSame);
  benchmark::RegisterBenchmark("mouse-over/changed-6", hoverOther);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  std::printf("\n%d views, %d in the first sector\n%-40s %10s %10s\n", int(window.viewCount()),
              int(window.viewsInFirstSector()), "case (us)", "time", "goal");
  const struct {
    const char* label;
    const char* name;
    double goal;
  } rows[] = {{"setup rebuild, 1600 x 960 at 2, 300 views", "sectors/setup-rebuild", 0.5e-3},
              {"invalidateRect of 300 views", "sectors/invalidate-300", 50e-6},
              {"viewAt in a sector of 40 views", "sectors/view-at", 1e-6},
              {"updateMouseOver, innermost unchanged", "mouse-over/unchanged", 0.2e-6},
              {"updateMouseOver, chain of 6 changed", "mouse-over/changed-6", 5e-6}};
  for (const auto& row : rows) {
    const double t = results.best(row.name);
    if (t < 0)
      continue;
    std::printf("%-40s %10.3f %10.3f%s\n", row.label, t * 1e6, row.goal * 1e6, t > row.goal ? "  over the goal" : "");
  }
  return 0;
}
