// The product's knobs end to end: its editor attached to the headless
// display on the VST3 instance in the process, the pointer given to the
// headless window over a knob of the main window (drags, Ctrl-drags of the
// linked knobs, double-clicks, wheel notches, an Alt-drag over both lines),
// the host's component handler recording each gesture, the undo entry it
// made, and an impulse through the instance afterwards at 44.1 kHz.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AdapterTestSupport.h"
#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioInterfaceClient.h"
#include "CHostUnknown.h"
#include "EditorViewTestSupport.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMouseInput.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Platform/CThreadRole.h"
#include "UI/CGlobalSettings.h"
#include "UI/CUIParam.h"
#include "UI/CView.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CMultiChangeDisplay.h"
#include "UI/Controls/CReadOut.h"
#include "UI/UIParamTestSupport.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using plat::CDisplay;
using plat::CMouseInput;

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

constexpr int32_t kBlock = 512;
constexpr int32_t kFrames = 44100;

// The calls of one gesture on one id: its begin, the performs, its end.
struct Gesture {
  std::string first;
  std::string last;
  size_t performs = 0;
  bool closed = false;
};

class TandemEchoEditorKnobTest : public CAdapterFixture<CHandlerRecorder> {
protected:
  void SetUp() override {
    CAdapterFixture<CHandlerRecorder>::SetUp();
    if (HasFatalFailure())
      return;
    CAudioWrapperVST3Editor::registerFactory();
    plat::CHeadlessDisplay::instance().reset();
    view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultTrue);
    ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(plat::CHeadlessDisplay::instance().windows().size(), 1u);
    window = plat::CHeadlessDisplay::instance().windows()[0];
    root = static_cast<CAudioWrapperVST3Editor*>(view)->getInterfaceRoot();
    ASSERT_NE(root, nullptr);
    client = dynamic_cast<CAudioInterfaceClient*>(root->findObject(CString("ui.interface-client")));
    ASSERT_NE(client, nullptr);
    // One point of travel is 0.001, one notch 0.005.
    auto* settings = dynamic_cast<CGlobalSettings*>(root->findObject(CString("ui.global-settings")));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->setAttrString(CString("drag-precision"), CString("1"), true), nullptr);
    ASSERT_EQ(settings->setAttrString(CString("mouse-wheel-precision"), CString("1"), true), nullptr);
    settle();
    handler.calls.clear();
  }
  void TearDown() override {
    if (view != nullptr) {
      EXPECT_EQ(view->removed(), kResultOk);
      view->setFrame(nullptr);
      EXPECT_EQ(view->release(), 0u);
    }
    plat::CHeadlessDisplay::instance().reset();
    CAdapterFixture<CHandlerRecorder>::TearDown();
  }

  // The host's loop for a while: the client's polls, the main-thread turns.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      runLoop.advance(25);
      wrapper->runMainThreadTurn();
    }
  }
  CKnob* knobAt(const char* box) {
    auto* k = dynamic_cast<CKnob*>(root->findObject(CString((std::string("ui.main-window.") + box + ".knob-base").c_str())));
    EXPECT_NE(k, nullptr) << box;
    return k;
  }
  // The knob's centre in screen points (the window stands at the origin).
  static void centreOf(CKnob* k, double& x, double& y) {
    const CViewRect& r = k->getArea().getRect();
    x = r.x + k->getAttrDouble("center-x") * r.width;
    y = r.y + k->getAttrDouble("center-y") * r.height;
  }
  // One pointer event, the display's pointer and modifiers set first as the
  // server would have them.
  void mouse(CMouseInput::EKind kind, double x, double y, uint8_t button, uint32_t buttons, uint32_t mods) {
    CDisplay::CPointerState state;
    state.x = x;
    state.y = y;
    state.buttons = buttons;
    state.modifiers = mods;
    plat::CHeadlessDisplay::instance().setPointerState(state);
    CMouseInput in;
    in.kind = kind;
    in.x = x;
    in.y = y;
    in.button = button;
    in.buttons = buttons;
    in.modifiers = mods;
    in.time = time += 10;
    window->injectMouse(in);
  }
  // Press at the knob's centre, steps moves of one point up, release.
  void drag(CKnob* k, int steps, uint32_t mods) {
    double x = 0, y = 0;
    centreOf(k, x, y);
    time += 1000;
    mouse(CMouseInput::EKind::Move, x, y, 0, 0, mods);
    mouse(CMouseInput::EKind::Press, x, y, 1, CDisplay::kButtonLeft, mods);
    for (int i = 1; i <= steps; ++i)
      mouse(CMouseInput::EKind::Move, x, y - i, 0, CDisplay::kButtonLeft, mods);
    mouse(CMouseInput::EKind::Release, x, y - steps, 1, 0, mods);
    settle();
  }
  void doubleClick(CKnob* k) {
    double x = 0, y = 0;
    centreOf(k, x, y);
    time += 1000;
    mouse(CMouseInput::EKind::Move, x, y, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
      mouse(CMouseInput::EKind::Press, x, y, 1, CDisplay::kButtonLeft, 0);
      mouse(CMouseInput::EKind::Release, x, y, 1, 0, 0);
    }
    settle();
  }
  // One notch up: the X wheel button 4 pressed and released.
  void notch(CKnob* k) {
    double x = 0, y = 0;
    centreOf(k, x, y);
    time += 1000;
    mouse(CMouseInput::EKind::Move, x, y, 0, 0, 0);
    mouse(CMouseInput::EKind::Press, x, y, 4, 0, 0);
    mouse(CMouseInput::EKind::Release, x, y, 4, 0, 0);
    settle();
  }
  // The recorded calls of id, each gesture summed up; every call of the id
  // lies inside a gesture.
  std::vector<Gesture> gestures(int id) const {
    const std::string tail = " " + std::to_string(id);
    std::vector<Gesture> out;
    for (const std::string& call : handler.calls) {
      if (call == "begin" + tail) {
        out.push_back({});
      } else if (call.rfind("perform" + tail + " ", 0) == 0) {
        EXPECT_FALSE(out.empty() || out.back().closed) << call << " outside a gesture";
        if (out.empty())
          out.push_back({});
        Gesture& g = out.back();
        const std::string value = call.substr(std::string("perform" + tail + " ").size());
        if (g.performs++ == 0)
          g.first = value;
        g.last = value;
      } else if (call == "end" + tail) {
        EXPECT_FALSE(out.empty() || out.back().closed) << call << " without a begin";
        if (!out.empty())
          out.back().closed = true;
      }
    }
    return out;
  }
  std::string lastUndo() const {
    const CStringArray& history = client->getUndoHistory();
    return history.count() > 0 ? str(*history[history.count() - 1]) : std::string();
  }
  static std::string valueText(CKnob* k) {
    CString text;
    k->getUIParam()->getValueText(k->getElement(), text);
    return str(text);
  }
  // An impulse on one input channel at 44.1 kHz; the first sample of the
  // output's channel at or after from that lies above 1e-4, as "index".
  std::vector<int32_t> echoes(int32_t channel) {
    wrapper->suspend();
    EXPECT_TRUE(wrapper->setSampleRate(44100.0));
    wrapper->setChannelCounts(2, 0, 2);
    wrapper->resume();
    std::vector<std::vector<float>> in(2, std::vector<float>(kFrames, 0.0f));
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames, 0.0f));
    in[0][0] = in[1][0] = 1.0f;
    for (int32_t at = 0; at < kFrames; at += kBlock) {
      const int32_t n = std::min(kBlock, kFrames - at);
      void* ins[2] = {in[0].data() + at, in[1].data() + at};
      void* outs[2] = {out[0].data() + at, out[1].data() + at};
      CAudioBlockData block;
      block.input.channels = ins;
      block.input.channelCount = 2;
      block.output.channels = outs;
      block.output.channelCount = 2;
      block.frames = n;
      plat::CAudioThreadScope audio;
      wrapper->setHostBPM(140.0);
      wrapper->processBlock(block);
    }
    std::vector<int32_t> heard;
    for (int32_t i = 1; i < kFrames; ++i)
      if (std::fabs(out[size_t(channel)][size_t(i)]) > 1e-4)
        heard.push_back(i);
    return heard;
  }

  CFakeRunLoop runLoop;
  CHostFrame frame{&runLoop};
  void* const parent = reinterpret_cast<void*>(uintptr_t(0x2a00001));
  IPlugView* view = nullptr;
  plat::CNativeWindowHeadless* window = nullptr;
  CObject* root = nullptr;
  CAudioInterfaceClient* client = nullptr;
  uint32_t time = 0;
};

// Forty points up on line 1's delay: one gesture of id 9 from 0.5 to 0.54,
// one undo entry, the knob's own text and the echo moved with it.
TEST_F(TandemEchoEditorKnobTest, ADragOnLineOnesDelayIsOneGestureOfItsParameter) {
  CKnob* delay = knobAt("line1.delay");
  ASSERT_NE(delay, nullptr);
  ASSERT_NE(delay->getUIParam(), nullptr);
  EXPECT_EQ(valueText(delay), "100.0");
  drag(delay, 40, 0);
  const std::vector<Gesture> g = gestures(9);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_TRUE(g[0].closed);
  EXPECT_EQ(g[0].performs, 40u) << "one value per point";
  EXPECT_EQ(g[0].last, "0.54");
  EXPECT_TRUE(gestures(23).empty()) << "the other line stays";
  EXPECT_EQ(lastUndo(), "Delay change (STEREO)");
  EXPECT_EQ(valueText(delay), "108.0");
  auto* readout = dynamic_cast<CReadOut*>(delay->findChild(CString("readout")));
  ASSERT_NE(readout, nullptr);
  EXPECT_EQ(str(readout->getDisplayText()), "108.0");
  // The cursor is back at the press point.
  double x = 0, y = 0;
  centreOf(delay, x, y);
  const auto& warps = plat::CHeadlessDisplay::instance().warps();
  ASSERT_FALSE(warps.empty());
  EXPECT_DOUBLE_EQ(warps.back().x, x);
  EXPECT_DOUBLE_EQ(warps.back().y, y);
  const std::vector<int32_t> left = echoes(0);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left[0], 20412);
}

// With Ctrl the other line's delay moves along: both ids, each one gesture
// ending at 0.54, in one undo entry of both lines.
TEST_F(TandemEchoEditorKnobTest, ACtrlDragTakesTheOtherLinesKnobAlong) {
  CKnob* delay = knobAt("line1.delay");
  ASSERT_NE(delay, nullptr);
  const int32_t history = client->getUndoHistory().count();
  drag(delay, 40, CDisplay::kModCtrl);
  for (const int id : {9, 23}) {
    SCOPED_TRACE(id);
    const std::vector<Gesture> g = gestures(id);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_TRUE(g[0].closed);
    EXPECT_EQ(g[0].last, "0.54");
  }
  EXPECT_EQ(client->getUndoHistory().count(), history + 1);
  EXPECT_EQ(lastUndo(), "Delay change (G-2) (STEREO)");
  EXPECT_EQ(valueText(knobAt("line2.delay")), "108.0");
  EXPECT_EQ(echoes(0)[0], 20412);
  EXPECT_EQ(echoes(1)[0], 20412);
}

// With Alt on a parameter of several groups the multi-change display shows
// while the knob drags and hides at the release; with "show all channels"
// off only the current group moves.
TEST_F(TandemEchoEditorKnobTest, AnAltDragShowsTheMultiChangeDisplayWhileItLasts) {
  CKnob* delay = knobAt("line1.delay");
  ASSERT_NE(delay, nullptr);
  auto* display = dynamic_cast<CMultiChangeDisplay*>(delay->findChild(CString("multichange-display")));
  ASSERT_NE(display, nullptr);
  double x = 0, y = 0;
  centreOf(delay, x, y);
  const uint32_t alt = CDisplay::kModAlt;
  mouse(CMouseInput::EKind::Move, x, y, 0, 0, alt);
  mouse(CMouseInput::EKind::Press, x, y, 1, CDisplay::kButtonLeft, alt);
  for (int i = 1; i <= 20; ++i)
    mouse(CMouseInput::EKind::Move, x, y - i, 0, CDisplay::kButtonLeft, alt);
  EXPECT_TRUE(display->isShown());
  EXPECT_TRUE(display->isStateOn(CString("show")));
  mouse(CMouseInput::EKind::Release, x, y - 20, 1, 0, alt);
  settle();
  EXPECT_FALSE(display->isShown());
  const std::vector<Gesture> g = gestures(9);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].last, "0.52");
  EXPECT_TRUE(gestures(23).empty());
}

// A click on a knob's read-out opens the edit box over it and moves
// nothing: the press reaches the read-out through its notifier.
TEST_F(TandemEchoEditorKnobTest, AClickOnAKnobsReadOutOpensItsEditBox) {
  CKnob* wet = knobAt("wetgain");
  ASSERT_NE(wet, nullptr);
  auto* readout = dynamic_cast<CReadOut*>(wet->findChild(CString("readout")));
  ASSERT_NE(readout, nullptr);
  const CViewRect& r = readout->getArea().getRect();
  const double x = r.x + r.width / 2, y = r.y + r.height / 2;
  time += 1000;
  mouse(CMouseInput::EKind::Move, x, y, 0, 0, 0);
  mouse(CMouseInput::EKind::Press, x, y, 1, CDisplay::kButtonLeft, 0);
  mouse(CMouseInput::EKind::Release, x, y, 1, 0, 0);
  settle();
  EXPECT_NE(readout->getEditBoxName(), CString());
  EXPECT_TRUE(handler.calls.empty());
}

// A double-click puts the knob back to its default in one gesture.
TEST_F(TandemEchoEditorKnobTest, ADoubleClickResetsTheKnobInOneGesture) {
  CKnob* delay = knobAt("line1.delay");
  ASSERT_NE(delay, nullptr);
  drag(delay, 40, 0);
  handler.calls.clear();
  doubleClick(delay);
  const std::vector<Gesture> g = gestures(9);
  ASSERT_FALSE(g.empty());
  EXPECT_TRUE(g.back().closed);
  EXPECT_EQ(g.back().last, "0.5");
  EXPECT_EQ(valueText(delay), "100.0");
  EXPECT_EQ(echoes(0)[0], 18900);
}

// Two wheel notches on line 2's delay: a gesture each, one merged undo entry.
TEST_F(TandemEchoEditorKnobTest, WheelNotchesAreAGestureEachAndOneUndoStep) {
  CKnob* delay = knobAt("line2.delay");
  ASSERT_NE(delay, nullptr);
  const int32_t history = client->getUndoHistory().count();
  const char* const values[] = {"0.505", "0.51"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    handler.calls.clear();
    notch(delay);
    EXPECT_THAT(handler.calls, testing::ElementsAre("begin 23", std::string("perform 23 ") + value, "end 23"));
  }
  EXPECT_EQ(client->getUndoHistory().count(), history + 1);
  EXPECT_EQ(lastUndo(), "Delay change (G-2)");
  EXPECT_EQ(echoes(1)[0], 19278);
}

} // namespace
} // namespace orv::test
