// One layout pass of the output meter's decibel ruler (-60 to 6 dB under a
// 200-pixel view at scale 1: the scale's marks and labels, the hairline
// points and the twelve caption runs measured and placed), printed against
// the goal of 20 us.

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CreatorTable.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "UI/CMinMax.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "UI/CView.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CRulerArea.h"
#include "UI/Resources/CFontObject.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

using orv::CObject;
using orv::CString;
using orv::CView;
using orv::bench::check;

const orv::CreatorTable kRows[] = {
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:view", &CView::create, &CView::registerEvents},
    {"ui:ruler", &orv::CRuler::create, &orv::CRuler::registerEvents},
    {"ui:ruler-area", &orv::CRulerArea::create, &orv::CRulerArea::registerEvents},
    {"ui:min-max", &orv::CMinMax::create, &orv::CMinMax::registerEvents},
    {"font", &orv::CFontObject::create, &orv::CFontObject::registerEvents},
    {nullptr, nullptr, nullptr},
};

using Attrs = std::vector<std::pair<const char*, const char*>>;

class CRulerWindow {
public:
  CRulerWindow() {
    check(CObject::registerCreators(kRows));
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    CObject* font = add(ui, "font", "font", {});
    addGlyphs(static_cast<orv::CFontObject*>(font));
    add(ui, "ui:min-max", "range", {{"min", "-60"}, {"max", "6"}, {"scale-power", "1"}});
    window = static_cast<CView*>(add(ui, "ui:view", "win", {}, false));
    window->setWindowSink(&sink);
    window->getArea().setRect(orv::CViewRect{0, 0, 300, 120});
    check(window->init());
    check(window->postInit());
    CObject* box = add(window, "ui:view", "out",
                       {{"placement", "overlay"}, {"outer-border", "L20 T10"}, {"width", "200"}, {"height", "44"}});
    add(box, "ui:view", "meter", {{"placement", "top"}, {"height", "14"}});
    ruler = static_cast<orv::CRuler*>(add(box, "ui:ruler", "ruler",
                                          {{"placement", "bottom"},
                                           {"ruler-size", "30"},
                                           {"label-size", "13"},
                                           {"label-shift", "12"},
                                           {"hairline-lengths", "4 5 6 8"},
                                           {"ruler-stepping", "0.5/1/3 1/3/6 3/6/12"},
                                           {"label-format", "%.0f"},
                                           {"font-name", "ui.font"},
                                           {"min-max", "ui.range"},
                                           {"ruled-view", "^.meter"},
                                           {"label-area-path", ".label-area"},
                                           {"is-show-labels", "1"},
                                           {"is-show-hairlines", "1"},
                                           {"is-hide-overlapping-labels", "1"}},
                                          false));
    check(ruler->init());
    check(ruler->postInit());
    add(ruler, "ui:ruler-area", "label-area",
        {{"placement", "window-overlay"}, {"unclip-level", "-1"}, {"text-color", "Text"}});
    check(ruler->initChilds());
    check(box->initChilds());
    check(window->initChilds());
    check(window->updateLayout());
  }
  ~CRulerWindow() {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CRulerWindow(const CRulerWindow&) = delete;
  CRulerWindow& operator=(const CRulerWindow&) = delete;

  void pass() { check(ruler->buildLabels()); }

  orv::CRuler* ruler = nullptr;

private:
  static CObject* add(CObject* parent, const char* tag, const char* name, const Attrs& attrs, bool whole = true) {
    CObject* made = nullptr;
    check(parent->addChild(made, CString(tag), CString(name), false));
    for (const auto& [key, text] : attrs)
      check(made->setAttrStringFromDataSet(CString(key), CString(text), false));
    if (whole) {
      check(made->init());
      check(made->postInit());
      check(made->initChilds());
    }
    return made;
  }
  // Every printable character advances 5 pixels.
  static void addGlyphs(orv::CFontObject* font) {
    orv::CFont* f = orv::orvNew<orv::CFont>();
    for (int i = 0; i < 256; ++i)
      f->images.addImage();
    static const uint32_t pixels[4 * 8] = {};
    for (int c = 32; c < 128; ++c) {
      orv::CImageLayerData& glyph = f->images.image(c)->addLayer()->data;
      check(glyph.setPixels(4, 8, 0, -8, 1.0, 0, 1, 255, pixels, 32));
      glyph.advance = 5.0;
    }
    f->ascent = 7.0;
    f->descent = 2.0;
    f->height = 9.0;
    font->style[orv::CFontObject::kRegular] = f;
  }

  orv::CRecordingViewSink sink;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CObject* ui = nullptr;
  CView* window = nullptr;
};

CRulerWindow* gWindow = nullptr;

void layoutPass(benchmark::State& state) {
  for (auto _ : state)
    gWindow->pass();
}

constexpr double kGoal = 20e-6;

} // namespace

int main(int argc, char** argv) {
  CRulerWindow window;
  gWindow = &window;
  if (window.ruler->scale.labels.count() != 12) {
    std::fprintf(stderr, "RulerBench: %d labels, not 12\n", int(window.ruler->scale.labels.count()));
    return 1;
  }
  benchmark::RegisterBenchmark("ruler/layout-pass", layoutPass);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  const double t = results.best("ruler/layout-pass");
  std::printf("\n%-36s %10s %10s\n", "case (us)", "time", "goal");
  if (t >= 0)
    std::printf("%-36s %10.2f %10.2f%s\n", "decibel ruler layout pass", t * 1e6, kGoal * 1e6,
                t > kGoal ? "  over the goal" : "");
  return 0;
}
