// One drag step of a layered 74 x 74 knob (a "BG" set of eight items at the
// knob's size, every layer blended) at scales 1 and 2: the move event, the
// controller's dragTo on a local value, prepareDraw and paint of the knob's
// pixels; beside the plain blits of the same draw items in the same run.
// Goals: at most 1 ms at scale 1 and 3 ms at scale 2, and at most 1.5x the
// plain blits.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CreatorTable.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/MakeChild.h"
#include "UI/CGlobalSettings.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/Controls/CKnob.h"
#include "UI/Resources/CImageSetObject.h"

namespace {

using orv::CError;
using orv::CObject;
using orv::CString;
using orv::CView;

const orv::CreatorTable kRows[] = {
    {"core:object", &CObject::create, &CObject::registerEvents},
    {"imageset", &orv::CImageSetObject::create, &orv::CImageSetObject::registerEvents},
    {"ui:global-settings", &orv::CGlobalSettings::create, &orv::CGlobalSettings::registerEvents},
    {"ui:knob", &orv::CKnob::create, &orv::CKnob::registerEvents},
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:ui-param", &orv::CUIParam::create, &orv::CUIParam::registerEvents},
    {"ui:ui-param-controller", &orv::CUIParamController::create, &orv::CUIParamController::registerEvents},
    {"ui:view", &CView::create, &CView::registerEvents},
    {nullptr, nullptr, nullptr},
};

using orv::bench::check;
using Attrs = std::vector<std::pair<const char*, const char*>>;

// A child made as a data set makes it, its queued handlers run.
CObject* add(CObject* parent, const char* tag, const char* name, const Attrs& attrs) {
  CObject* made = nullptr;
  check(orv::test::makeChild(parent, tag, name, attrs, made));
  check(made->runPendingAttrHandlers());
  return made;
}

// An image of one 74 x 74 layer: a soft disc in colour (every pixel blended).
void addImage(orv::CImageSet& set, uint32_t rgb) {
  std::vector<uint32_t> pixels(74 * 74);
  for (int y = 0; y < 74; ++y)
    for (int x = 0; x < 74; ++x) {
      const double d = std::hypot(x - 36.5, y - 36.5);
      const uint32_t a = d < 34 ? uint32_t(200 - 4 * int(d)) : 0;
      pixels[size_t(y) * 74 + x] = a << 24 | rgb;
    }
  check(set.addImage()->addLayer()->data.setPixels(74, 74, 0, 0, 1.0, 0, 4, 255, pixels.data(), 32));
}

class CKnobWindow {
public:
  explicit CKnobWindow(double scale) {
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    CObject* ui = nullptr;
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    add(ui, "ui:global-settings", "global-settings", {{"drag-precision", "0.8"}});
    CObject* group = add(ui, "core:object", "is", {});
    auto* sets = static_cast<orv::CImageSetObject*>(add(group, "imageset", "knob", {}));
    orv::CImageSet& set = sets->set;
    // Knob, BG, Base, LED, Color, Indicator, Hairline: eight items with the glow.
    const char* names[] = {"Knob", "BG", "Base", "LED", "Color", "ColorHover", "Indicator", "Hairline"};
    for (int i = 0; i < 8; ++i) {
      addImage(set, 0x406080u + uint32_t(i) * 0x101010u);
      set.names.set(CString(names[i]), i, i);
    }
    CObject* made = nullptr;
    check(ui->addChild(made, CString("ui:view"), CString("win"), false));
    window = static_cast<CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setScale(scale, scale);
    sink.pixelRatio = scale;
    const double side = 74 * scale;
    window->getArea().setRect(orv::CViewRect{0, 0, side, side});
    check(window->init());
    check(window->postInit());
    // The knob's children come between its init and its initChilds.
    check(window->addChild(made, CString("ui:knob"), CString("knob"), false));
    knob = static_cast<orv::CKnob*>(made);
    const Attrs knobAttrs = {{"image-set", "ui.is.knob"}, {"image-set-range", "Knob"}, {"center-x", "0.5"},
                             {"center-y", "0.4527027027027027"}, {"inner-radius", "0.27"}, {"outer-radius", "0.44"}};
    for (const auto& [k, v] : knobAttrs)
      check(knob->setAttrStringFromDataSet(CString(k), CString(v), false));
    check(knob->init());
    add(knob, "ui:ui-param", "ui-param",
        {{"is-simple-attr", "true"}, {"simple-max-value", "1"}, {"shared-attribute-value", "0.5"}});
    add(knob, "ui:ui-param-controller", "ui-param-controller",
        {{"ui-param", "^ui-param"}, {"is-vertical", "true"}, {"sensitivity", "1.0"}});
    check(knob->postInit());
    check(knob->initChilds());
    check(window->initChilds());
    knob->getArea().setRect(orv::CViewRect{0, 0, side, side});
    window->getAreaGraph()->queueChanged(&knob->getArea());
    check(window->updateLayout());
    check(bitmap.resize(int32_t(side), int32_t(side), true));
    context = orv::CPaintContext{&bitmap, 0, 0, orv::CIntRect{0, 0, int32_t(side), int32_t(side)}, 0};
    // Hovered with the glow faded in (an item too); then the press.
    sink.clock = 10;
    data.setFromString(CString("x"), CString("37"));
    data.setFromString(CString("y"), CString("33"));
    data.setFromString(CString("button"), CString("76"));
    data.setFromString(CString("is-button-l"), CString("true"));
    check(knob->runEvent(CString("mouse-move"), data));
    sink.clock = 11;
    check(knob->runEvent(CString("window-render"), data));
    check(knob->runEvent(CString("mouse-press"), data));
  }
  ~CKnobWindow() {
    check(knob->runEvent(CString("mouse-release"), data));
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CKnobWindow(const CKnobWindow&) = delete;
  CKnobWindow& operator=(const CKnobWindow&) = delete;

  // One point of travel up or down, the knob drawn anew.
  void step() {
    // The window keeps a frame's sprites until the next one.
    sink.sprites.clear();
    up = !up;
    sink.movePointer(sink.pointerX, sink.pointerY + (up ? -sink.pixelRatio : sink.pixelRatio), false);
    check(knob->runEvent(CString("mouse-move"), data));
    knob->runPrepareDraw();
    knob->paint(context);
  }
  // The items of the last step blitted again.
  void blits() {
    for (const orv::CKnob::CDrawItem& item : knob->getDrawItems())
      orv::CLinearBitmap::drawSprite(bitmap, *item.sprite, item.x, item.y, context.clip);
  }
  size_t itemCount() const { return size_t(knob->getDrawItems().count()); }

private:
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CView* window = nullptr;
  orv::CKnob* knob = nullptr;
  orv::CRecordingViewSink sink;
  orv::CLinearBitmap bitmap;
  orv::CPaintContext context;
  orv::CAttrMap data;
  bool up = false;
};


void knobStep(benchmark::State& state, double scale) {
  CKnobWindow window(scale);
  window.step();
  for (auto _ : state)
    window.step();
  state.counters["items"] = double(window.itemCount());
}

void plainBlits(benchmark::State& state, double scale) {
  CKnobWindow window(scale);
  window.step();
  for (auto _ : state)
    window.blits();
}

} // namespace

int main(int argc, char** argv) {
  check(CObject::registerCreators(kRows));
  for (int scale : {1, 2}) {
    benchmark::RegisterBenchmark(("knob/drag-step-" + std::to_string(scale)).c_str(), knobStep, double(scale));
    benchmark::RegisterBenchmark(("knob/plain-blits-" + std::to_string(scale)).c_str(), plainBlits, double(scale));
  }
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  std::printf("\n%-34s %10s %10s %8s %8s\n", "case (us)", "time", "blits", "ratio", "goal");
  for (int scale : {1, 2}) {
    const double step = results.best("knob/drag-step-" + std::to_string(scale));
    const double plain = results.best("knob/plain-blits-" + std::to_string(scale));
    if (step < 0 || plain <= 0)
      continue;
    const double goal = scale == 1 ? 1e-3 : 3e-3;
    std::printf("drag step of a 74 x 74 knob at %d    %10.2f %10.2f %8.2f %8.0f%s\n", scale, step * 1e6, plain * 1e6,
                step / plain, goal * 1e6, step > goal || step > 1.5 * plain ? "  over the goal" : "");
  }
  return 0;
}
