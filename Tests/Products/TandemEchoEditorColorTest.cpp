// The colour editor end to end: the product's editor attached to the
// headless display on the VST3 instance in the process, the colour editor
// window opened from its template, input given to its headless window, and
// what reaches the palette, its record parameter, the host and the next
// editor.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AdapterTestSupport.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "CHostUnknown.h"
#include "EditorViewTestSupport.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMouseInput.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Other/CLinearBitmap.h"
#include "Support/CLogCapture.h"
#include "Support/MakeChild.h"
#include "UI/CHeadlessRender.h"
#include "UI/CIntervalTimer.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CPicture.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/Controls/CColorPicker.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Controls/CSimpleSlider.h"
#include "UI/UIParamTestSupport.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The pixel rectangles of the shown views below `at` that paint in `color`.
void collectViewsIn(CObject* at, const char* color, std::vector<CIntRect>& out) {
  for (int32_t i = 0; i < at->getChildCount(); ++i) {
    CObject* child = at->getChild(i);
    if (auto* view = dynamic_cast<CView*>(child); view != nullptr && view->getAttrString("color") == CString(color))
      out.push_back(view->getArea().getPixelRect());
    collectViewsIn(child, color, out);
  }
}

// The host's component handler: "begin ID", "perform ID VALUE", "end ID".
class CHandlerRecorder final : public orvload::CHostUnknown<IComponentHandler> {
public:
  tresult PLUGIN_API beginEdit(ParamID id) override {
    calls.push_back("begin " + std::to_string(id));
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    calls.push_back("perform " + std::to_string(id) + " " + num(value));
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID id) override {
    calls.push_back("end " + std::to_string(id));
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
  std::vector<std::string> calls;
};

constexpr const char* kEditor = "ui.uicolor-editor";

// The interval timers' clock, moved on with the host's loop.
uint64_t gNow = 1000000000;
uint64_t virtualNow() { return gNow; }

class TandemEchoEditorColorTest : public CAdapterFixture<CHandlerRecorder> {
protected:
  void SetUp() override {
    CAdapterFixture<CHandlerRecorder>::SetUp();
    if (HasFatalFailure())
      return;
    CAudioWrapperVST3Editor::registerFactory();
    plat::CHeadlessDisplay::instance().reset();
    CIntervalTimer::setClock(&virtualNow);
    openView();
  }
  void TearDown() override {
    closeView();
    CIntervalTimer::setClock(nullptr);
    plat::CHeadlessDisplay::instance().reset();
    CAdapterFixture<CHandlerRecorder>::TearDown();
  }

  void openView() {
    view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultTrue);
    ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
    root = static_cast<CAudioWrapperVST3Editor*>(view)->getInterfaceRoot();
    ASSERT_NE(root, nullptr);
    client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
    ASSERT_NE(client, nullptr);
    settle();
    handler.calls.clear();
  }
  void closeView() {
    if (view == nullptr)
      return;
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
    root = nullptr;
    editor = nullptr;
  }
  // The colour editor's window, made from its template under "ui".
  void openEditor() {
    const size_t before = plat::CHeadlessDisplay::instance().windows().size();
    CObject* made = nullptr;
    ASSERT_EQ(takeMessage(root->findObject(CString("ui"))->createChild(made, CString("ui:win-uicolor-editor"),
                                                                       CString("uicolor-editor"), true, nullptr,
                                                                       nullptr)),
              "");
    editor = dynamic_cast<CView*>(made);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(plat::CHeadlessDisplay::instance().windows().size(), before + 1);
    native = plat::CHeadlessDisplay::instance().windows().back();
    // The exposure a server sends at the mapping is the window's first paint.
    native->injectExpose(plat::CDisplay::CFrame{0, 0, native->frame().width, native->frame().height});
    settle();
  }
  // The host's loop for a while: the client's polls, the main-thread turns,
  // the editor's timers (four renders, so the picker's 0.065 s tick runs).
  void settle() {
    for (int i = 0; i < 4; ++i) {
      gNow += 25000000;
      runLoop.advance(25);
      wrapper->runMainThreadTurn();
    }
  }
  template <class T = CView>
  T* at(const std::string& path) {
    auto* v = dynamic_cast<T*>(root->findObject(CString(path.c_str())));
    EXPECT_NE(v, nullptr) << path;
    return v;
  }
  CDynamicColor* knob() { return at<CDynamicColor>("ui.palette.Knob"); }
  // Picks the colour of that name in the editor's list, as a click does.
  void select(const char* name) {
    auto* list = at<CValueList>("ui.palette.color-list");
    auto* listView = at<CTextView>(std::string(kEditor) + ".content.list-frame.list");
    ASSERT_TRUE(list != nullptr && listView != nullptr);
    int index = -1;
    for (int32_t i = 0; i < list->values.count(); ++i)
      if (str(*list->values[i]).ends_with(std::string(";") + name))
        index = i;
    ASSERT_GE(index, 0) << name;
    listView->getWrapper()->setSelectedParagraph(index);
    ASSERT_EQ(takeMessage(listView->sendEvent(CString("selected-paragraph-changed"), false)), "");
  }
  // The button pressed at window pixel (x, y), dragged by dx, released.
  void drag(double x, double y, double dx) {
    plat::CMouseInput in;
    in.x = native->frame().x + x;
    in.y = native->frame().y + y;
    in.kind = plat::CMouseInput::EKind::Move;
    native->injectMouse(in);
    in.kind = plat::CMouseInput::EKind::Press;
    in.button = 1;
    in.clickCount = 1;
    in.buttons = plat::CDisplay::kButtonLeft;
    in.time = time += 1000;
    native->injectMouse(in);
    for (int i = 1; i <= 3 && dx != 0.0; ++i) {
      in.kind = plat::CMouseInput::EKind::Move;
      in.x += dx / 3;
      native->injectMouse(in);
    }
    in.kind = plat::CMouseInput::EKind::Release;
    in.buttons = 0;
    native->injectMouse(in);
  }
  CByteArray record() {
    CAudioParam* param = wrapper->getCollector()->findParam(CString("plugin.modMain.uicolor-params.palette"));
    EXPECT_NE(param, nullptr);
    CByteArray held;
    if (param == nullptr)
      return held;
    const CAudioParamStorage& values = param->getValues();
    if (values.getElementCount(0) > 0)
      held = values.items.getRaw(CAudioParamStorage::toItemId(values.getGroup(0)[0]));
    return held;
  }
  static std::string bytes(const CByteArray& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), size_t(b.length()));
  }
  std::string paletteBytes() {
    CByteArray b;
    at<CDynamicPalette>("ui.palette")->encode(b);
    return bytes(b);
  }

  CFakeRunLoop runLoop;
  CHostFrame frame{&runLoop};
  void* const parent = reinterpret_cast<void*>(uintptr_t(0x2a00001));
  IPlugView* view = nullptr;
  CObject* root = nullptr;
  CAudioInterfaceClient* client = nullptr;
  CView* editor = nullptr;
  plat::CNativeWindowHeadless* native = nullptr;
  uint32_t time = 0;
};

// The window holds what the picker names: every reference resolves, the
// art has the sizes the picker's geometry takes, the timer ticks every
// 0.065 s, the sliders keep simple values and the check box is "Enable".
TEST_F(TandemEchoEditorColorTest, TheWindowHoldsWhatThePickerNeeds) {
  CLogCapture log;
  openEditor();
  ASSERT_NE(editor, nullptr);
  for (const std::string& line : log.take()) {
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
    EXPECT_EQ(line.find("target null"), std::string::npos) << line;
  }
  const std::string base = std::string(kEditor) + ".content.picker";
  const struct {
    const char* path;
    const char* range;
    int width, height;
  } art[] = {
      {".color-editor.grad-frame.grad", "GradWhite", 256, 256},
      {".color-editor.grad-frame.grad-black", "GradBlack", 256, 256},
      {".color-editor.grad-frame.grad-selector", "GradSelector", 30, 30},
      {".color-editor.spec-frame.spec", "Spectrum", 32, 256},
      {".color-editor.spec-frame.spec-selector", "SpectrumSelector", 32, 512},
  };
  for (const auto& a : art) {
    SCOPED_TRACE(a.path);
    auto* picture = at<CPicture>(base + a.path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(str(picture->getAttrString("image-set-range")), a.range);
    int32_t w = 0, h = 0;
    EXPECT_NE(picture->getImageSetFrame(0, true, w, h, false), nullptr);
    EXPECT_EQ(w, a.width);
    EXPECT_EQ(h, a.height);
    EXPECT_EQ(picture->getArea().getRect().width, a.width);
    EXPECT_EQ(picture->getArea().getRect().height, a.height);
  }
  EXPECT_EQ(at(base + ".color-editor.grad-frame.color-fill")->getArea().getRect(),
            at(base + ".color-editor.grad-frame.grad")->getArea().getRect());
  EXPECT_EQ(at(base + ".color-editor.spec-frame.spec-selector")->getArea().placement, CViewArea::EPlacement::Top);
  auto* timer = at<CIntervalTimer>(base + ".update-timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_DOUBLE_EQ(timer->getAttrDouble("interval"), 0.065);
  for (const char* slider : {"brightness", "contrast", "opacity"}) {
    auto* param = at<CUIParam>(base + ".rows." + slider + ".slider.ui-param");
    ASSERT_NE(param, nullptr) << slider;
    EXPECT_TRUE(param->isSimple()) << slider;
  }
  EXPECT_EQ(str(at<CCaption>(base + ".rows.tone.caption")->getAttrString("title")), "Web Color");
  EXPECT_EQ(str(at<CButton>(base + ".rows.enabled.checkbox")->getAttrString("title")), "Enable");
  EXPECT_EQ(str(at(base)->getAttrString("color-list")), "ui.palette.color-list");
  // The list shows every entry of the palette's list, the first colour chosen.
  auto* listView = at<CTextView>(std::string(kEditor) + ".content.list-frame.list");
  auto* list = at<CValueList>("ui.palette.color-list");
  ASSERT_TRUE(listView != nullptr && list != nullptr);
  EXPECT_GT(list->values.count(), 30);
  EXPECT_EQ(listView->getWrapper()->getParagraphCount(), list->values.count());
  EXPECT_EQ(listView->getWrapper()->getSelectedRow(), 1);
  EXPECT_EQ(str(at<CReadOut>(base + ".rows.tone.field.readout")->getAttrString("title")), "3c3f44");
}

// "Knob" picked, a press in the square at (128, 64): one tick writes the
// tone 6083bf into the colour and the palette into its record, without a
// host call; a new editor opens in that colour.
TEST_F(TandemEchoEditorColorTest, APressInTheSquareEditsThePaletteAndTheNextEditorOpensWithIt) {
  const std::string recordBefore = bytes(record());
  // A fragment in "Knob" over the main window, and its picture now.
  CObject* made = nullptr;
  ASSERT_EQ(takeMessage(makeChild(root->findObject(CString("ui.main-window")), "ui:frame-base", "knob-probe",
                                  std::vector<std::pair<std::string, std::string>>{
                                      {"placement", "overlay"}, {"outer-border", "L300 T300"}, {"width", "80"},
                                      {"height", "80"}, {"z-index", "topmost 50"}, {"image-set", "shared::is.frame"},
                                      {"image-set-range", "Panel"}, {"color", "Knob"}, {"has-borders", "1"},
                                      {"has-center", "1"}},
                                  made)),
            "");
  auto* mainWindow = at("ui.main-window");
  ASSERT_EQ(takeMessage(mainWindow->updateLayout()), "");
  CLinearBitmap before, after;
  ASSERT_EQ(takeMessage(CHeadlessRender::render(mainWindow, before, 0, 0)), "");
  openEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(bytes(record()) == recordBefore) << "opening the editor writes nothing";
  select("Knob");
  auto* picker = at<CColorPicker>(std::string(kEditor) + ".content.picker");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(str(at<CReadOut>(std::string(kEditor) + ".content.picker.rows.tone.field.readout")->getAttrString("title")),
            "5a5d62");
  settle();
  EXPECT_TRUE(bytes(record()) == recordBefore) << "selecting writes nothing";
  const int32_t history = client->getUndoHistory().count();

  const CViewRect& grad = at(std::string(kEditor) + ".content.picker.color-editor.grad-frame.grad")->getArea().getRect();
  drag(grad.x + 128, grad.y + 64, 0);
  EXPECT_DOUBLE_EQ(picker->getSaturation(), 0.5);
  EXPECT_DOUBLE_EQ(picker->getValue(), 0.75);
  EXPECT_EQ(str(knob()->getAttrString("tone")), "5a5d62") << "nothing before the tick";
  settle();
  EXPECT_EQ(str(knob()->getAttrString("tone")), "6083bf");
  EXPECT_EQ(knob()->tone, 0x6083bf);
  EXPECT_THAT(handler.calls, testing::ElementsAre());
  EXPECT_TRUE(bytes(record()) == paletteBytes());
  EXPECT_TRUE(bytes(record()) != recordBefore);
  // A global parameter's entry stays out of the instance's history.
  EXPECT_EQ(client->getUndoHistory().count(), history);
  // Only the pixels in "Knob" change.
  ASSERT_EQ(takeMessage(CHeadlessRender::render(mainWindow, after, 0, 0)), "");
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  const CIntRect probe = dynamic_cast<CView*>(made)->getArea().getPixelRect();
  std::vector<CIntRect> knobViews;
  collectViewsIn(mainWindow, "Knob", knobViews);
  const auto within = [](const CIntRect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
  };
  int inside = 0, inKnobs = 0, outside = 0;
  for (int32_t y = 0; y < after.height; ++y)
    for (int32_t x = 0; x < after.width; ++x)
      if (std::memcmp(after.pixel(x, y), before.pixel(x, y), 3) != 0) {
        const bool inKnobView =
            std::any_of(knobViews.begin(), knobViews.end(), [&](const CIntRect& r) { return within(r, x, y); });
        ++(within(probe, x, y) ? inside : inKnobView ? inKnobs : outside);
      }
  EXPECT_GT(inside, 0);
  EXPECT_GT(inKnobs, 0) << "the knobs are drawn in \"Knob\" too";
  EXPECT_EQ(outside, 0);

  closeView();
  openView();
  EXPECT_EQ(knob()->tone, 0x6083bf);
  EXPECT_TRUE(bytes(record()) == paletteBytes());
}

// The brightness slider dragged a few points from 0.5 (brightness 0 of
// -40 .. 40) writes brightness 1; "00ff00" committed in the read-out
// writes the tone and puts the square's marker at its top right corner.
TEST_F(TandemEchoEditorColorTest, TheSliderAndTheReadOutEditTheColour) {
  openEditor();
  ASSERT_NE(editor, nullptr);
  select("Knob");
  settle();
  const std::string base = std::string(kEditor) + ".content.picker";
  auto* slider = at<CSimpleSlider>(base + ".rows.brightness.slider");
  ASSERT_NE(slider, nullptr);
  EXPECT_DOUBLE_EQ(slider->getValue(), 0.5);
  drag(slider->getKnobX(), slider->getKnobY(), 3);
  const double moved = slider->getController()->getUIParam()->getAttrDouble("shared-attribute-value");
  EXPECT_GT(moved, 0.50625);
  EXPECT_LT(moved, 0.51875);
  settle();
  EXPECT_EQ(knob()->brightness, 1.0);
  EXPECT_THAT(handler.calls, testing::ElementsAre());
  EXPECT_TRUE(bytes(record()) == paletteBytes());

  auto* readout = at<CReadOut>(base + ".rows.tone.field.readout");
  ASSERT_NE(readout, nullptr);
  CAttrValue typed;
  typed.setText(CString("00ff00"));
  ASSERT_EQ(takeMessage(readout->setAttrValue(CString("title"), typed, true)), "");
  ASSERT_EQ(takeMessage(readout->onTextChanged()), "");
  EXPECT_EQ(knob()->tone, 0x00ff00);
  const CViewBorder& marker = at(base + ".color-editor.grad-frame.grad-selector")->getArea().outerBorder;
  EXPECT_DOUBLE_EQ(marker.left, 241);
  EXPECT_DOUBLE_EQ(marker.top, -15);
  settle();
  EXPECT_EQ(knob()->tone, 0x00ff00) << "the tick writes nothing over it";
  EXPECT_TRUE(bytes(record()) == paletteBytes());
  EXPECT_THAT(handler.calls, testing::ElementsAre());
}

} // namespace
} // namespace orv::test
