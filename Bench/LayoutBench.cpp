// The box layout of a window shaped like the editor's main window: about 300
// views in nested docked panels (a title bar, a side panel of sections, the
// main panel with 23 knob groups of 6 views each in three rows, a status
// line) and overlays. Times a full layout (every area measured and placed)
// and the incremental update after one caption's "title" changes (the
// caption re-measured, its group re-placed), and prints both against the
// goals: under 1 ms full, under 50 us incremental.

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CreatorTable.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using orv::CAttrValue;
using orv::CError;
using orv::CObject;
using orv::CString;
using orv::CView;

// A caption as the layout sees it: a new "title" queues a measure, and the
// measure sizes the caption to its text (6 units a character, 13 high).
class CBenchCaption : public CView {
public:
  static CObject* create() { return new CBenchCaption(); }
  static void registerEvents(orv::CClassInfo* info) {
    CView::registerEvents(info);
    ORV_BIND_ATTR(info, "title", CBenchCaption, attrTitle);
  }
  CError* attrTitle(CAttrValue& value) {
    value.getText(title);
    queueMeasure();
    return nullptr;
  }
  CError* updateContentSize() override {
    ++measures;
    area.compactWidth = 6.0 * title.length();
    area.compactHeight = 13.0;
    return nullptr;
  }

  static inline int measures = 0;

private:
  CString title;
};

const orv::CreatorTable kRows[] = {
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:view", &CView::create, &CView::registerEvents},
    {"bench:caption", &CBenchCaption::create, &CBenchCaption::registerEvents},
    {nullptr, nullptr, nullptr},
};

using Attrs = std::vector<std::pair<const char*, const char*>>;

using orv::bench::check;

class CMainWindow {
public:
  CMainWindow() {
    check(CObject::registerCreators(kRows));
    // Objects stay writable after initChilds only under a shared tree.
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    CObject* ui = nullptr;
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    CObject* made = nullptr;
    check(ui->addChild(made, CString("ui:view"), CString("win"), false));
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setScale(2.0, 2.0);
    apply(window, {{"width", "1000"}, {"height", "640"}});
    build();
    check(window->initChilds());
  }
  ~CMainWindow() {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CMainWindow(const CMainWindow&) = delete;
  CMainWindow& operator=(const CMainWindow&) = delete;

  void fullLayout() {
    window->getAreaGraph()->queueChanged(&window->getArea());
    check(window->updateLayout());
  }
  // A new title for one caption, alternating so that its size changes.
  void retitle() {
    flip = !flip;
    check(caption->setAttrString(CString("title"), CString(flip ? "Feedback L" : "Feedback"), true));
    check(window->updateLayout());
  }
  int32_t views() const { return count; }

private:
  static void apply(CObject* view, const Attrs& attrs) {
    for (const auto& [name, text] : attrs)
      check(view->setAttrStringFromDataSet(CString(name), CString(text), false));
    check(view->init());
    check(view->postInit());
  }
  CView* add(CView* parent, const char* tag, const Attrs& attrs) {
    CObject* made = nullptr;
    CString name("v");
    name += CString::fromInt(count++);
    check(parent->addChild(made, CString(tag), name, false));
    apply(made, attrs);
    return static_cast<CView*>(made);
  }
  // initChilds bottom-up, as a data set runs it.
  static void finish(CView* view) {
    for (int32_t i = 0; i < view->getChildCount(); ++i)
      if (auto* child = dynamic_cast<CView*>(view->getChild(i)))
        finish(child);
    check(view->initChilds());
  }
  void build() {
    CView* title = add(window, "ui:view", {{"placement", "top"}, {"height", "28"}, {"inner-border", "4"}});
    for (int i = 0; i < 14; ++i)
      add(title, "bench:caption", {{"placement", "left"}, {"title", "Preset"}, {"outer-border", "R6"}});
    CView* status = add(window, "ui:view", {{"placement", "bottom"}, {"height", "compact"}, {"inner-border", "2"}});
    for (int i = 0; i < 10; ++i)
      add(status, "bench:caption", {{"placement", "left"}, {"title", "Ready"}, {"outer-border", "R4"}});
    add(status, "bench:caption", {{"placement", "right"}, {"title", "v1.0"}});
    CView* side = add(window, "ui:view", {{"placement", "left"}, {"width", "180"}, {"inner-border", "LR6 TB4"}});
    for (int s = 0; s < 6; ++s) {
      CView* section = add(side, "ui:view", {{"placement", "top"}, {"height", "compact"}, {"outer-border", "B4"}});
      add(section, "bench:caption", {{"placement", "top"}, {"title", "Section"}});
      for (int r = 0; r < 5; ++r) {
        CView* row = add(section, "ui:view", {{"placement", "top"}, {"height", "16"}});
        add(row, "bench:caption", {{"placement", "left"}, {"title", "Name"}});
        add(row, "ui:view", {{"placement", "full"}});
      }
    }
    CView* main = add(window, "ui:view", {{"placement", "full"}, {"inner-border", "8"}});
    int group = 0;
    for (int r = 0; r < 3; ++r) {
      CView* rowPanel = add(main, "ui:view", {{"placement", "top"}, {"height", "33%"}, {"inner-border", "4"}});
      add(rowPanel, "bench:caption", {{"placement", "top"}, {"title", "Line"}});
      const int groups = r < 2 ? 8 : 7;
      for (int g = 0; g < groups; ++g, ++group) {
        // A knob group: the group, its knob, name, value and two label overlays.
        CView* box = add(rowPanel, "ui:view", {{"placement", "left"}, {"width", "compact"}, {"outer-border", "R8"}});
        CView* name = add(box, "bench:caption", {{"placement", "top"}, {"title", "Time"}});
        add(box, "ui:view", {{"placement", "top"}, {"width", "74"}, {"height", "74"}, {"compact-width", "74"},
                             {"compact-height", "74"}});
        add(box, "bench:caption", {{"placement", "top"}, {"title", "250 ms"}});
        add(box, "bench:caption", {{"placement", "overlay"}, {"outer-border", "L2 T20"}, {"title", "0"}});
        add(box, "bench:caption", {{"placement", "overlay"}, {"outer-border", "L60 T20"}, {"title", "10"}});
        if (group == 11)
          caption = name;
      }
    }
    for (int o = 0; o < 8; ++o) {
      CView* overlay = add(window, "ui:view", {{"placement", "window-overlay"}, {"outer-border", "L300 T200"},
                                               {"width", "240"}, {"height", "120"}, {"z-index", "topmost 1"},
                                               {"is-hidden", o == 0 ? "0" : "1"}});
      add(overlay, "bench:caption", {{"placement", "top"}, {"title", "Overlay"}});
      add(overlay, "ui:view", {{"placement", "full"}});
    }
    for (int32_t i = 0; i < window->getChildCount(); ++i)
      if (auto* child = dynamic_cast<CView*>(window->getChild(i)))
        finish(child);
  }

  orv::CRecordingViewSink sink;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CView* window = nullptr;
  CView* caption = nullptr;
  int32_t count = 0;
  bool flip = false;
};

CMainWindow* gWindow = nullptr;

void fullLayout(benchmark::State& state) {
  for (auto _ : state)
    gWindow->fullLayout();
}

void incrementalUpdate(benchmark::State& state) {
  for (auto _ : state)
    gWindow->retitle();
}

constexpr double kFullGoal = 1e-3;
constexpr double kIncrementalGoal = 50e-6;

} // namespace

int main(int argc, char** argv) {
  CMainWindow window;
  gWindow = &window;
  // The incremental case does what it says: one measure, no more.
  const int before = CBenchCaption::measures;
  window.retitle();
  if (CBenchCaption::measures - before != 1) {
    std::fprintf(stderr, "LayoutBench: a new title measured %d captions, not 1\n", CBenchCaption::measures - before);
    return 1;
  }
  benchmark::RegisterBenchmark("layout/full", fullLayout);
  benchmark::RegisterBenchmark("layout/incremental", incrementalUpdate);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  std::printf("\n%d views\n%-36s %10s %10s\n", int(window.views()) + 1, "case (us)", "time", "goal");
  const struct {
    const char* label;
    const char* name;
    double goal;
  } rows[] = {{"full layout", "layout/full", kFullGoal},
              {"incremental update (one caption title)", "layout/incremental", kIncrementalGoal}};
  for (const auto& row : rows) {
    const double t = results.best(row.name);
    if (t < 0)
      continue;
    std::printf("%-36s %10.2f %10.2f%s\n", row.label, t * 1e6, row.goal * 1e6, t > row.goal ? "  over the goal" : "");
  }
  return 0;
}
