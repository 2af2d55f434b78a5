#pragma once

// The product's editor attached to the headless display on the VST3
// instance in the process: clicks given to the headless window, the host's
// component handler recording the gestures, the undo history, and an
// impulse through the instance at 44.1 kHz and 140 BPM, sample by sample.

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
#include "UI/CView.h"
#include "UI/UIParamTestSupport.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host's component handler: "begin ID", "perform ID VALUE", "end ID".
class CGestureRecorder final : public orvload::CHostUnknown<IComponentHandler> {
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

inline constexpr int32_t kGestureBlock = 512;
inline constexpr int32_t kGestureFrames = 44100;
// The silence orvload render plays first (0.5 s): the tremolo runs through it.
inline constexpr int32_t kGesturePreroll = 22050;

class CEditorGestureFixture : public CAdapterFixture<CGestureRecorder> {
public:
  void SetUp() override {
    CAdapterFixture<CGestureRecorder>::SetUp();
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
    CAdapterFixture<CGestureRecorder>::TearDown();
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
    std::vector<std::vector<float>> silence(2, std::vector<float>(kGestureBlock, 0.0f));
    std::vector<std::vector<float>> in(2, std::vector<float>(kGestureFrames, 0.0f));
    std::vector<std::vector<float>> out(2, std::vector<float>(kGestureFrames, 0.0f));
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
    std::vector<std::vector<float>> dropped(2, std::vector<float>(kGestureBlock, 0.0f));
    for (int32_t at = 0; at < kGesturePreroll; at += kGestureBlock)
      play(silence[0].data(), silence[1].data(), dropped[0].data(), dropped[1].data(), std::min(kGestureBlock, kGesturePreroll - at));
    for (int32_t at = 0; at < kGestureFrames; at += kGestureBlock)
      play(in[0].data() + at, in[1].data() + at, out[0].data() + at, out[1].data() + at, std::min(kGestureBlock, kGestureFrames - at));
    std::vector<std::string> heard;
    for (int32_t i = 0; i < kGestureFrames; ++i)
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

} // namespace orv::test
