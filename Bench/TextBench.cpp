// The text engine: a list of 1,000 preset-like names wrapped from scratch,
// re-wrapped after one name changed, and the line lookup by height that
// every mouse move asks for, and a caption run's stamps (20 glyphs with
// outline and shadow at scale 2), and a text view's two drawing passes
// over that list scrolled to its middle with 12 rows visible (prepareDraw,
// and the paint of its sectors at scale 2), and a hover move there from one
// row to the next (the move handler, the paint layers and the redraw
// requests of the two rows); printed against the goals: under 2 ms, 20 us,
// 0.2 us, 20 us, 0.2 ms, 1 ms and 20 us.

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CreatorTable.h"
#include "Core/CString.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "UI/CCaptionRun.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "Other/CLinearBitmap.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CView.h"
#include "UI/Resources/CFontObject.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using orv::CString;
using orv::CTextWrapper;

constexpr double kFullGoal = 2e-3;
constexpr double kOneGoal = 20e-6;
constexpr double kLookupGoal = 0.2e-6;
constexpr double kCaptionGoal = 20e-6;
constexpr double kPrepareGoal = 0.2e-3;
constexpr double kPaintGoal = 1e-3;
constexpr double kHoverGoal = 20e-6;
constexpr int kNames = 1000;

// A font of 7-pixel glyphs (codes 32 to 255), ascent 9, descent 2.
orv::CFont* makeFont() {
  orv::CFont* f = orv::orvNew<orv::CFont>();
  const uint32_t pixels[6 * 8] = {};
  for (int code = 0; code < 256; ++code) {
    orv::CImage* image = f->images.addImage();
    if (code < 32)
      continue;
    orv::CImageLayerData& d = image->addLayer()->data;
    if (d.setPixels(6, 8, 0, -8, 1.0, 0, 1, 255, pixels, 32) != nullptr)
      std::abort();
    d.advance = code == ' ' ? 3.4 : 6.6;
  }
  f->ascent = 9;
  f->descent = 2;
  f->height = 11;
  return f;
}

orv::CFontObject* gFont = nullptr;

CString presetName(int i) {
  static const char* const kWords[] = {"Warm", "Tape", "Echo", "Ping-Pong", "Dark", "Room", "Cathedral",
                                       "Flutter", "Slap", "Vintage", "Low-Pass", "Drive"};
  std::string s = std::string(kWords[i % 12]) + " " + kWords[(i / 12) % 12] + " " + std::to_string(i);
  if (i % 50 == 49)
    return CString("[IMG=is.button#HR:Action]");
  return CString(s.c_str());
}

void fill(CTextWrapper& w) {
  if (w.setFontObject(gFont) != nullptr)
    std::abort();
  w.setAvailableWidth(180);
  w.setTextWrapped(true);
  w.setTextAlignment(CTextWrapper::kAlignLeft);
  w.setParagraphSpacing(1);
  for (int i = 0; i < kNames; ++i)
    w.addParagraph(presetName(i));
  w.updateLayout();
}

void fullRewrap(benchmark::State& state) {
  CTextWrapper w;
  fill(w);
  for (auto _ : state) {
    w.invalidateLayout();
    w.updateLayout();
  }
}

void oneChanged(benchmark::State& state) {
  CTextWrapper w;
  fill(w);
  const CString a("Warm Tape Echo (edited)"), b("Warm Tape Echo 500");
  bool flip = false;
  for (auto _ : state) {
    w.setParagraphText(500, flip ? a : b);
    flip = !flip;
    w.updateLayout();
  }
}

void lineAtY(benchmark::State& state) {
  CTextWrapper w;
  fill(w);
  double height = 0, width = 0;
  w.getTextSize(width, height);
  double y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.getLineAtY(y, false));
    y += 37.3;
    if (y >= height)
      y -= height;
  }
}

// A window that hands out one prepared sprite for every request, as the
// window's image preparation does for sprites it made before.
class CCachedSink : public orv::CRecordingViewSink {
public:
  const orv::CSpriteBlit* requestSprite(const orv::CImageLayerData* layer, const orv::CColor* color,
                                        bool ignoreColorOpacity, double opacity, double displayScale) override {
    if (sprites.empty())
      return orv::CRecordingViewSink::requestSprite(layer, color, ignoreColorOpacity, opacity, displayScale);
    return &sprites.front();
  }
  // The window's events ("reset-auto-click") are not kept.
  orv::CError* runWindowEvent(const CString&, orv::CAttrMap&) override { return nullptr; }
};

const orv::CreatorTable kRows[] = {
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:view", &orv::CView::create, &orv::CView::registerEvents},
    {"ui:dynamic-palette", &orv::CDynamicPalette::create, &orv::CDynamicPalette::registerEvents},
    {"ui:dynamic-color", &orv::CDynamicColor::create, &orv::CDynamicColor::registerEvents},
    {"ui:textview", &orv::CTextView::create, &orv::CTextView::registerEvents},
    {"ui:value-list-manual", &orv::CValueList::create, &orv::CValueList::registerEvents},
    {nullptr, nullptr, nullptr},
};

using orv::bench::check;

void registerRows() {
  static bool registered = false;
  if (!registered)
    check(orv::CObject::registerCreators(kRows));
  registered = true;
}

void captionBuild(benchmark::State& state) {
  registerRows();
  orv::CObject* shared = orv::CObject::create();
  shared->initRoot(nullptr);
  orv::CObject::setSharedRoot(shared);
  orv::CObject* root = orv::CObject::create();
  root->initRoot(new orv::CObjectEventHost());
  orv::CObject* ui = nullptr;
  check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
  orv::CObject* made = nullptr;
  check(ui->addChild(made, CString("ui:view"), CString("win"), false));
  auto* window = static_cast<orv::CView*>(made);
  CCachedSink sink;
  window->setWindowSink(&sink);
  window->getArea().setScale(2.0, 2.0);
  check(window->init());
  check(window->postInit());
  check(window->initChilds());
  orv::CCaptionRun run;
  run.owner = window;
  run.font = gFont;
  run.text = CString("Feedback Left 12.5 %");
  run.textColor = 0;
  run.shadowColor = 0;
  run.scale = 2.0;
  run.width = 300;
  run.height = 30;
  run.measure();
  for (auto _ : state)
    benchmark::DoNotOptimize(run.build());
  if (run.stampCount() != 20 * 7)
    state.SkipWithError("not 7 stamps a glyph");
  run.clearStamps();
  root->destroy();
  orv::CObject::setSharedRoot(nullptr);
  shared->destroy();
}

// A window at scale 2 holding a frame 12 rows high that scrolls a text
// view of the 1,000 names to its middle.
struct CListWindow {
  CListWindow() {
    registerRows();
    shared = orv::CObject::create();
    shared->initRoot(nullptr);
    orv::CObject::setSharedRoot(shared);
    root = orv::CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    orv::CObject* ui = nullptr;
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    orv::CObject* made = nullptr;
    // The palette with the text's colour.
    orv::CObject* palette = nullptr;
    check(ui->addChild(palette, CString("ui:dynamic-palette"), CString("palette"), false));
    check(palette->addChild(made, CString("ui:dynamic-color"), CString("Text"), false));
    set(made, {{"tone", "102030"}});
    lifecycle(made);
    lifecycle(palette);
    check(ui->addChild(made, CString("ui:view"), CString("win"), false));
    window = static_cast<orv::CView*>(made);
    window->setWindowSink(&sink);
    window->getArea().setRect(orv::CViewRect{0, 0, 400, 2000});
    window->getArea().setScale(2.0, 2.0);
    set(window, {{"height", "1000"}, {"width", "200"}});
    check(window->init());
    check(window->postInit());
    check(window->initChilds());
    check(window->addChild(made, CString("ui:value-list-manual"), CString("names"), false));
    auto* names = static_cast<orv::CValueList*>(made);
    lifecycle(names);
    orv::CStringArray list;
    for (int i = 0; i < kNames; ++i)
      list.add(presetName(i));
    check(names->setValues(list));
    check(window->addChild(made, CString("ui:view"), CString("frame"), false));
    frame = static_cast<orv::CView*>(made);
    set(frame, {{"placement", "top"}, {"height", "144"}, {"is-scrollable", "1"}});
    lifecycle(frame);
    check(frame->addChild(made, CString("ui:textview"), CString("list"), false));
    text = static_cast<orv::CTextView*>(made);
    set(text, {{"placement", "top"}, {"text-source", "ui.win.names"}, {"text-source-single-value", "-1"},
               {"text-alignment", "left"}, {"text-alignment-v", "top"}, {"is-read-only", "1"},
               {"is-paragraph-selectable", "1"}, {"is-paragraph-hoverable", "1"}, {"selected-paragraph", "-1"},
               {"paragraph-spacing", "1"}, {"text-color", "/Text"}});
    lifecycle(text);
    check(text->getWrapper()->setFontObject(gFont));
    check(text->updateContentSize());
    layout();
    double w = 0, h = 0;
    text->getTextSize(w, h);
    check(text->setAttrDouble(CString("height"), h / 2.0, true));
    layout();
    check(frame->setAttrDouble(CString("offset-y"), 0.5, true));
    layout();
  }
  ~CListWindow() {
    root->destroy();
    orv::CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  static void set(orv::CObject* o, std::initializer_list<std::pair<const char*, const char*>> attrs) {
    for (const auto& [name, value] : attrs)
      check(o->setAttrStringFromDataSet(CString(name), CString(value), false));
  }
  static void lifecycle(orv::CObject* o) {
    check(o->init());
    check(o->postInit());
    check(o->initChilds());
  }
  void layout() {
    window->getAreaGraph()->queueChanged(&frame->getArea());
    check(window->updateLayout());
  }
  orv::CObject* shared = nullptr;
  orv::CObject* root = nullptr;
  orv::CView* window = nullptr;
  orv::CView* frame = nullptr;
  orv::CTextView* text = nullptr;
  CCachedSink sink;
};

void listPrepare(benchmark::State& state) {
  CListWindow list;
  for (auto _ : state)
    benchmark::DoNotOptimize(list.text->prepareDraw());
}

// The sectors (256 x 128) under the visible band, painted one after another.
void listPaint(benchmark::State& state) {
  CListWindow list;
  list.text->prepareDraw();
  if (list.sink.sprites.empty())
    state.SkipWithError("nothing prepared");
  const orv::CViewRect& v = list.text->getArea().getVisible();
  orv::CLinearBitmap bitmap;
  check(bitmap.resize(256, 128, true));
  for (auto _ : state) {
    for (int32_t y = int32_t(v.y) / 128 * 128; y < v.y + v.height; y += 128)
      for (int32_t x = 0; x < v.x + v.width; x += 256) {
        const orv::CPaintContext sector{&bitmap, x, y, orv::CIntRect{0, 0, 256, 128}, 0};
        list.text->paint(sector);
      }
    benchmark::DoNotOptimize(bitmap.pixel(0, 0));
  }
}

// Moves between two neighbouring rows in the middle of the visible band,
// each move hovering the other row; the render pass's taking of the redraw
// requests is left out.
void listHover(benchmark::State& state) {
  CListWindow list;
  orv::CTextWrapper* w = list.text->getWrapper();
  const orv::CViewArea& area = list.text->getArea();
  const double top = area.getVisible().y - area.getRect().y + area.getVisible().height * 0.5;
  w->updateLayout();
  const auto* slot = w->findLineSlot(top);
  const orv::CLine* line = slot != nullptr ? slot->value : nullptr;
  if (line == nullptr) {
    state.SkipWithError("no row in the middle");
    return;
  }
  const int32_t row = line->paragraphIndex;
  orv::CAttrMap moves[2];
  for (int k = 0; k < 2; ++k) {
    const orv::CParagraph& p = w->getParagraph(row + k);
    moves[k].entry(CString("x")).setReal(20.0);
    moves[k].entry(CString("y")).setReal(p.startY + p.height * 0.5);
  }
  int k = 0;
  for (auto _ : state) {
    check(list.text->onMouseMove(moves[k]));
    k ^= 1;
    list.text->clearDirty();
  }
  if (w->getHoverRow() != row && w->getHoverRow() != row + 1)
    state.SkipWithError("the rows were not hovered");
}

} // namespace

int main(int argc, char** argv) {
  orv::CFontObject font;
  font.style[orv::CFontObject::kRegular] = makeFont();
  gFont = &font;
  benchmark::RegisterBenchmark("text/full", fullRewrap);
  benchmark::RegisterBenchmark("text/one", oneChanged);
  benchmark::RegisterBenchmark("text/lineAtY", lineAtY);
  benchmark::RegisterBenchmark("text/captionBuild", captionBuild);
  benchmark::RegisterBenchmark("text/listPrepare", listPrepare);
  benchmark::RegisterBenchmark("text/listPaint", listPaint);
  benchmark::RegisterBenchmark("text/listHover", listHover);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.1", results))
    return 1;
  std::printf("\n%-48s %10s %10s\n", "case (us)", "time", "goal");
  const struct {
    const char* label;
    const char* name;
    double goal;
  } rows[] = {{"full re-wrap of 1,000 names", "text/full", kFullGoal},
              {"re-wrap after one name changed", "text/one", kOneGoal},
              {"getLineAtY in that list", "text/lineAtY", kLookupGoal},
              {"caption run: 20 glyphs, shadow, scale 2", "text/captionBuild", kCaptionGoal},
              {"prepareDraw of 1,000 rows, 12 visible", "text/listPrepare", kPrepareGoal},
              {"paint of that list's sectors at scale 2", "text/listPaint", kPaintGoal},
              {"hover move to the next row of that list", "text/listHover", kHoverGoal}};
  for (const auto& row : rows) {
    const double t = results.best(row.name);
    if (t < 0)
      continue;
    std::printf("%-48s %10.3f %10.3f%s\n", row.label, t * 1e6, row.goal * 1e6, t > row.goal ? "  over the goal" : "");
  }
  return 0;
}
