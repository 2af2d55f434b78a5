// The product's buttons end to end: its editor attached to the headless
// display on the VST3 instance in the process, a click given to the
// headless window over a button of the main window, the host's component
// handler recording the gesture, the undo entry it made, and an impulse
// through the instance afterwards at 44.1 kHz and 140 BPM, sample by sample.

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
#include "Support/MakeChild.h"
#include "UI/CUIParam.h"
#include "UI/CView.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/UIParamTestSupport.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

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
// The silence orvload render plays first (0.5 s): the tremolo runs through it.
constexpr int32_t kPreroll = 22050;

class TandemEchoEditorButtonTest : public CAdapterFixture<CHandlerRecorder> {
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
  CView* viewAt(const char* path) {
    auto* v = dynamic_cast<CView*>(root->findObject(CString(path)));
    EXPECT_NE(v, nullptr) << path;
    return v;
  }
  // A left click in the middle of the view, as the window hears it.
  void click(const char* path) {
    CView* v = viewAt(path);
    ASSERT_NE(v, nullptr);
    const CViewRect& r = v->getArea().getRect();
    plat::CMouseInput in;
    in.x = r.x + r.width / 2;
    in.y = r.y + r.height / 2;
    in.kind = plat::CMouseInput::EKind::Move;
    window->injectMouse(in);
    in.kind = plat::CMouseInput::EKind::Press;
    in.button = 1;
    in.clickCount = 1;
    in.buttons = plat::CDisplay::kButtonLeft;
    in.time = time += 1000;
    window->injectMouse(in);
    in.kind = plat::CMouseInput::EKind::Release;
    in.buttons = 0;
    window->injectMouse(in);
    settle();
  }
  std::string lastUndo() const {
    const CStringArray& history = client->getUndoHistory();
    return history.count() > 0 ? str(*history[history.count() - 1]) : std::string();
  }
  // An impulse on L at 44.1 kHz as orvload render plays it: 32-bit blocks
  // of 512 frames at a host tempo of 140, after the pre-roll in blocks of
  // its own. The output's
  // samples above 1e-4 on L from the impulse on, as "index value".
  std::vector<std::string> impulse() {
    wrapper->suspend();
    EXPECT_TRUE(wrapper->setSampleRate(44100.0));
    wrapper->setChannelCounts(2, 0, 2);
    wrapper->resume();
    std::vector<std::vector<float>> silence(2, std::vector<float>(kBlock, 0.0f));
    std::vector<std::vector<float>> in(2, std::vector<float>(kFrames, 0.0f));
    std::vector<std::vector<float>> out(2, std::vector<float>(kFrames, 0.0f));
    in[0][0] = 1.0f;
    auto play = [&](float* in0, float* in1, float* out0, float* out1, int32_t n) {
      void* ins[2] = {in0, in1};
      void* outs[2] = {out0, out1};
      CAudioBlockData block;
      block.input.channels = ins;
      block.input.channelCount = 2;
      block.output.channels = outs;
      block.output.channelCount = 2;
      block.frames = n;
      plat::CAudioThreadScope audio;
      // The host's tempo with every block, as orvload render gives it.
      wrapper->setHostBPM(140.0);
      wrapper->processBlock(block);
    };
    std::vector<std::vector<float>> dropped(2, std::vector<float>(kBlock, 0.0f));
    for (int32_t at = 0; at < kPreroll; at += kBlock)
      play(silence[0].data(), silence[1].data(), dropped[0].data(), dropped[1].data(), std::min(kBlock, kPreroll - at));
    for (int32_t at = 0; at < kFrames; at += kBlock)
      play(in[0].data() + at, in[1].data() + at, out[0].data() + at, out[1].data() + at, std::min(kBlock, kFrames - at));
    std::vector<std::string> heard;
    for (int32_t i = 0; i < kFrames; ++i)
      if (std::fabs(out[0][size_t(i)]) > 1e-4)
        heard.push_back(std::to_string(i) + " " + num(std::round(double(out[0][size_t(i)]) * 1e6) / 1e6));
    return heard;
  }
  // The first heard sample from index from on.
  static std::string firstFrom(const std::vector<std::string>& heard, int32_t from) {
    for (const std::string& h : heard)
      if (std::stoi(h) >= from)
        return h;
    return "";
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

TEST_F(TandemEchoEditorButtonTest, ClicksOnTheSwitchesAreOneUndoEntryAndOneHostGestureEach) {
  const struct {
    const char* view;
    const char* undo;
    std::vector<std::string> calls;
    // The first sample on L at or after 0, and at or after 18,900.
    const char* atZero;
    const char* echo;
  } rows[] = {
      // First, while the instance has played nothing: the tremolo's phase
      // is the one of a fresh render.
      {"ui.main-window.line1.trem-enable", "Tremolo enable change (STEREO)", {"begin 14", "perform 14 1", "end 14"},
       "0 1", "18900 0.080335"},
      {"ui.main-window.line1.trem-enable", "Tremolo enable change (STEREO)", {"begin 14", "perform 14 0", "end 14"},
       "0 1", "18900 0.501187"},
      {"ui.main-window.title-bar.bypass", "Bypass change", {"begin 0", "perform 0 1", "end 0"}, "0 1", ""},
      {"ui.main-window.title-bar.bypass", "Bypass change", {"begin 0", "perform 0 0", "end 0"}, "0 1",
       "18900 0.501187"},
      {"ui.main-window.drymute", "Dry mute change", {"begin 7", "perform 7 1", "end 7"}, "18900 0.501187",
       "18900 0.501187"},
      {"ui.main-window.drymute", "Dry mute change", {"begin 7", "perform 7 0", "end 7"}, "0 1", "18900 0.501187"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.view);
    auto* button = dynamic_cast<CButton*>(viewAt(row.view));
    ASSERT_NE(button, nullptr);
    const bool was = button->isChecked();
    click(row.view);
    EXPECT_NE(button->isChecked(), was);
    EXPECT_THAT(handler.calls, testing::ElementsAreArray(row.calls));
    handler.calls.clear();
    if (*row.undo != 0)
      EXPECT_EQ(lastUndo(), row.undo);
    const std::vector<std::string> heard = impulse();
    if (*row.atZero != 0)
      EXPECT_EQ(firstFrom(heard, 0), row.atZero);
    EXPECT_EQ(firstFrom(heard, 1), row.echo);
  }
}

// A click on a switch's caption acts as one on its box: the notifier over
// the caption hands the press and the release to the box, which toggles in
// one gesture; a second click toggles it back.
TEST_F(TandemEchoEditorButtonTest, AClickOnASwitchsCaptionTogglesItsBox) {
  const struct {
    const char* caption;
    const char* box;
    int id;
  } rows[] = {{"ui.main-window.drymute.caption", "ui.main-window.drymute", 7},
              {"ui.main-window.line2.flt-enable.caption", "ui.main-window.line2.flt-enable", 32}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    auto* button = dynamic_cast<CButton*>(viewAt(row.box));
    ASSERT_NE(button, nullptr);
    const bool was = button->isChecked();
    const std::string id = std::to_string(row.id);
    for (const char* value : {was ? "0" : "1", was ? "1" : "0"}) {
      click(row.caption);
      EXPECT_THAT(handler.calls, testing::ElementsAre("begin " + id, "perform " + id + " " + value, "end " + id));
      handler.calls.clear();
    }
    EXPECT_EQ(button->isChecked(), was);
  }
}

// The copy button copies the current side into the other: 108 % in A, a
// click to B, 110 % there, a click on the copy button, a click back to A:
// A holds 110 % too, so the delay does not move and the host hears no edit
// of it.
TEST_F(TandemEchoEditorButtonTest, TheCopyButtonCopiesTheCurrentSideIntoTheOther) {
  CObject* made = nullptr;
  ASSERT_EQ(takeMessage(makeChild(root->findObject(CString("ui.main-window.title-bar.ab")), "ui:ui-param", "probe",
                                  std::vector<std::pair<std::string, std::string>>{
                                      {"bridge", "ui.delay-bridge"}, {"group-selector", "ui.groupsel"}},
                                  made)),
            "");
  auto* delay = static_cast<CUIParam*>(made);
  settle();
  auto edit = [&](double x) {
    delay->beginEdit();
    delay->setNormValue(0, -1, rec(x));
    delay->endEdit();
    settle();
  };
  edit(0.54);
  click("ui.main-window.title-bar.ab");
  edit(0.55);
  click("ui.main-window.title-bar.ab-copy");
  handler.calls.clear();
  click("ui.main-window.title-bar.ab");
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin 999", "perform 999 0", "end 999"));
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(9), 0.55);
}

// Delay at 108 % in A, a click to B (whose first exchange copies A), 110 %
// there, a click back to A: the audio side's exchange brings 108 % back,
// which the host hears as a gesture of its own, and the echo follows.
TEST_F(TandemEchoEditorButtonTest, TheABSwitchExchangesTheSidesOnTheAudioSide) {
  auto* ab = dynamic_cast<CButtonAB*>(viewAt("ui.main-window.title-bar.ab"));
  ASSERT_NE(ab, nullptr);
  EXPECT_TRUE(ab->isA());
  EXPECT_FALSE(ab->isDisabled());
  CObject* control = nullptr;
  ASSERT_EQ(takeMessage(makeChild(root->findObject(CString("ui")), "core:object", "test-delay",
                                  std::vector<std::pair<std::string, std::string>>{}, control)),
            "");
  CObject* made = nullptr;
  ASSERT_EQ(takeMessage(makeChild(root->findObject(CString("ui.main-window.title-bar.ab")), "ui:ui-param", "probe",
                                  std::vector<std::pair<std::string, std::string>>{
                                      {"bridge", "ui.delay-bridge"}, {"group-selector", "ui.groupsel"}},
                                  made)),
            "");
  auto* delay = static_cast<CUIParam*>(made);
  settle();
  ASSERT_TRUE(delay->isActive());
  auto edit = [&](double x) {
    delay->beginEdit();
    delay->setNormValue(0, -1, rec(x));
    delay->endEdit();
    settle();
  };
  edit(0.54);
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin 9", "perform 9 0.54", "end 9"));
  handler.calls.clear();
  click("ui.main-window.title-bar.ab");
  EXPECT_FALSE(ab->isA());
  ASSERT_NE(ab->getABParam(), nullptr);
  EXPECT_EQ(ab->getABParam()->getPlainValue(0, -1)[0], 1.0);
  EXPECT_TRUE(ab->isStateOn(CString("b-state")));
  EXPECT_TRUE(viewAt("ui.main-window.title-bar.ab-copy")->isStateOn(CString("b-state")));
  // The copy button's letters swap around its arrow.
  EXPECT_EQ(str(viewAt("ui.main-window.title-bar.ab-copy.labels.a")->getAttrString("title")), "B");
  EXPECT_EQ(str(viewAt("ui.main-window.title-bar.ab-copy.labels.b")->getAttrString("title")), "A");
  // Each exchange also reports the program (id 999) of the side it brings.
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin 999", "perform 999 0", "end 999"));
  edit(0.55);
  handler.calls.clear();
  click("ui.main-window.title-bar.ab");
  EXPECT_TRUE(ab->isA());
  EXPECT_EQ(str(viewAt("ui.main-window.title-bar.ab-copy.labels.a")->getAttrString("title")), "A");
  EXPECT_THAT(handler.calls,
              testing::ElementsAre("begin 9", "perform 9 0.54", "end 9", "begin 999", "perform 999 0", "end 999"));
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(9), 0.54);
  CUIParam* side = ab->getABParam();
  ASSERT_NE(side, nullptr);
  ASSERT_TRUE(side->isActive());
  EXPECT_EQ(side->getPlainValue(0, -1)[0], 0.0);
  const std::vector<std::string> heard = impulse();
  EXPECT_EQ(firstFrom(heard, 1).substr(0, 6), "20412 ");
}

}  // namespace
}  // namespace orv::test
