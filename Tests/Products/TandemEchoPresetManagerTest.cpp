// The preset manager end to end: the product's editor attached to the
// headless display on the VST3 instance in the process, the preset manager's
// window opened from the main window, a double click on a program of the
// session bank, the host's component handler hearing the program change, and
// an impulse through the instance afterwards at 44.1 kHz and 140 BPM.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AdapterTestSupport.h"
#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "CHostUnknown.h"
#include "EditorViewTestSupport.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMouseInput.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Platform/CThreadRole.h"
#include "UI/CPresetManager.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CView.h"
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

class TandemEchoPresetManagerTest : public CAdapterFixture<CHandlerRecorder> {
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
      for (int c = 0; c < 2; ++c)
        if (std::fabs(out[size_t(c)][size_t(i)]) > 1e-4)
          heard.push_back(std::string(c == 0 ? "L " : "R ") + std::to_string(i) + " " +
                          num(std::round(double(out[size_t(c)][size_t(i)]) * 1e6) / 1e6));
    return heard;
  }
  // The first heard sample of channel ("L" or "R") from index from on.
  static std::string firstFrom(const std::vector<std::string>& heard, const char* channel, int32_t from) {
    for (const std::string& h : heard)
      if (h.rfind(channel, 0) == 0 && std::stoi(h.substr(2)) >= from)
        return h;
    return "";
  }
  // The preset manager of the open window, found anywhere under the root.
  static CPresetManager* findManager(CObject* o) {
    if (auto* pm = dynamic_cast<CPresetManager*>(o))
      return pm;
    for (int32_t i = 0; i < o->getChildCount(); ++i)
      if (CPresetManager* pm = findManager(o->getChild(i)))
        return pm;
    return nullptr;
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

TEST_F(TandemEchoPresetManagerTest, ADoubleClickOnASessionProgramReachesTheHostAndTheSound) {
  EXPECT_EQ(firstFrom(impulse(), "L", 1), "L 18900 0.501187") << "\"Default\"";
  // What the title bar's "Presets" button asks of its window.
  CAttrMap open;
  open.setFromString(CString("popup-tag"), CString("ui:win-preset-manager"));
  open.setFromString(CString("window-alignment"), CString("bottom-center"));
  ASSERT_EQ(takeMessage(viewAt("ui.main-window")->runEvent(CString("popup-toggle"), open)), "");
  settle();
  CPresetManager* pm = findManager(root);
  ASSERT_NE(pm, nullptr) << "the window opened";
  settle();
  CTextView* presets = pm->getPresetList();
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(pm->getBankList()->getWrapper()->getSelectedRow(), 0);
  int32_t row = -1;
  for (int32_t r = 0; r < presets->getWrapper()->getParagraphCount(); ++r)
    if (presets->getWrapper()->getParagraph(r).sourceText == "Stereo Ping-Pong")
      row = r;
  ASSERT_EQ(row, 1);
  handler.calls.clear();
  presets->getWrapper()->setSelectedParagraph(row);
  ASSERT_EQ(takeMessage(presets->sendEvent(CString("selected-paragraph-changed"), false)), "");
  EXPECT_THAT(handler.calls, testing::IsEmpty()) << "selecting activates nothing";
  ASSERT_EQ(takeMessage(presets->sendEvent(CString("paragraph-dbl-clicked"), false)), "");
  settle();
  // The program's own values reach the host first, then the program change.
  ASSERT_GE(handler.calls.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(handler.calls.end() - 3, handler.calls.end()),
              testing::ElementsAre("begin 999", "perform 999 0.1", "end 999"));
  EXPECT_EQ(std::count(handler.calls.begin(), handler.calls.end(), "begin 999"), 1);
  EXPECT_EQ(presets->getWrapper()->getActiveParagraph(), row) << "the arrow follows the audio side";
  const std::vector<std::string> heard = impulse();
  EXPECT_EQ(firstFrom(heard, "R", 1), "R 18900 0.501187");
  EXPECT_EQ(firstFrom(heard, "L", 1), "L 37800 0.125893");
}

} // namespace
} // namespace orv::test
