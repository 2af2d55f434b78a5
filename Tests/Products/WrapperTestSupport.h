#pragma once

// Plug-in instances of the product driven the way a format adapter drives
// them: a wrapper that records what it tells the adapter, host buffers for
// 32- and 64-bit blocks, and a fixture on the product's application whose
// "project" attributes a test may change before init.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioBlockData.h"
#include "Audio/CAudioEvent.h"
#include "Audio/CAudioWrapper.h"
#include "PluginTestSupport.h"

namespace orv::test {

// A wrapper whose adapter side records its calls. Sub-blocks and plain
// events are recorded into reserved room (no allocation while it lasts).
class CTestWrapper : public CAudioWrapper {
public:
  struct CSpan {
    int32_t position;
    int32_t length;
  };
  struct CPlain {
    int32_t index;
    int32_t offset;
  };

  CTestWrapper() {
    spans.reserve(4096);
    plains.reserve(4096);
  }

  void setHostParamValue(int32_t hostIndex, double normalized) override {
    hostValues.emplace_back(hostIndex, normalized);
  }
  void onProgramChanged(const CUpdateRecord*) override { ++programChanges; }
  void beginHostEdit(int32_t hostIndex) override { begins.push_back(hostIndex); }
  void endHostEdit(int32_t hostIndex) override { ends.push_back(hostIndex); }
  void applyEvent(const CAudioEvent& event) noexcept override {
    if (plains.size() < plains.capacity())
      plains.push_back(CPlain{event.index, getBlockPosition()});
  }
  void onSubBlock(int32_t at, int32_t length) noexcept override {
    position = at;
    if (recordSpans && spans.size() < spans.capacity())
      spans.push_back(CSpan{at, length});
  }

  // The sub-blocks as "position+length" texts, and the plain events as
  // "index@position".
  std::vector<std::string> spanTexts() const {
    std::vector<std::string> out;
    for (const CSpan& s : spans)
      out.push_back(std::to_string(s.position) + "+" + std::to_string(s.length));
    return out;
  }
  std::vector<std::string> plainTexts() const {
    std::vector<std::string> out;
    for (const CPlain& p : plains)
      out.push_back(std::to_string(p.index) + "@" + std::to_string(p.offset));
    return out;
  }
  void clearRecords() {
    spans.clear();
    plains.clear();
  }

  std::vector<CSpan> spans;
  std::vector<CPlain> plains;
  bool recordSpans = true;
  int32_t position = 0;
  std::vector<std::pair<int32_t, double>> hostValues;
  std::vector<int32_t> begins;
  std::vector<int32_t> ends;
  int32_t programChanges = 0;
};

// Host buffers of one block: planar channels of float or double samples.
template <class T>
class CHostBus {
public:
  CHostBus(int32_t channels, int32_t frames, T fill = T(0)) : data(size_t(channels), std::vector<T>(size_t(frames), fill)) {
    for (auto& c : data)
      pointers.push_back(c.data());
  }
  CAudioBusData bus() {
    CAudioBusData b;
    b.channels = pointers.data();
    b.channelCount = int32_t(pointers.size());
    b.is64Bit = sizeof(T) == 8;
    return b;
  }
  std::vector<std::vector<T>> data;
  std::vector<void*> pointers;
};

class CWrapperFixture : public CPluginFixture {
protected:
  void TearDown() override {
    wrappers.clear();
    restoreProject();
    CPluginFixture::TearDown();
  }

  CObject* project() { return CObject::getSharedRoot()->findObject(CString("project")); }
  // Sets a "project" attribute until the test ends ("" reads as absent).
  void setProject(const std::string& name, const std::string& value) {
    CObject* p = project();
    ASSERT_NE(p, nullptr);
    saved.emplace_back(name, str(p->getAttrString(name.c_str())));
    ASSERT_EQ(p->setAttrStringFromDataSet(CString(name.c_str()), CString(value.c_str()), false), nullptr);
  }
  void restoreProject() {
    CObject* p = CObject::getSharedRoot() != nullptr ? project() : nullptr;
    for (auto it = saved.rbegin(); p != nullptr && it != saved.rend(); ++it)
      CError::release(p->setAttrStringFromDataSet(CString(it->first.c_str()), CString(it->second.c_str()), false));
    saved.clear();
  }

  // A wrapper after init; the error's first line ("" on success).
  std::pair<CTestWrapper*, std::string> made() {
    wrappers.push_back(std::make_unique<CTestWrapper>());
    CTestWrapper* w = wrappers.back().get();
    return {w, takeMessage(w->init())};
  }
  // A wrapper as the adapter leaves it after its initialize: init, then
  // onHostInitialized; the test fails when init fails.
  CTestWrapper& started() {
    auto [w, message] = made();
    EXPECT_EQ(message, "");
    if (message.empty())
      w->onHostInitialized();
    return *w;
  }
  // The adapter's processing set-up: suspended, the rate, then resumed.
  static void setUpProcessing(CTestWrapper& w, double rate, int32_t channels = 2) {
    w.suspend();
    EXPECT_TRUE(w.setSampleRate(rate));
    w.setChannelCounts(channels, 0, channels);
    w.resume();
  }
  // One block of 64-bit stereo in, stereo out.
  static void run(CTestWrapper& w, int32_t frames, CHostBus<double>* in = nullptr, CHostBus<double>* out = nullptr) {
    CHostBus<double> silentIn(2, frames);
    CHostBus<double> sink(2, frames);
    CAudioBlockData block;
    block.input = (in != nullptr ? in : &silentIn)->bus();
    block.output = (out != nullptr ? out : &sink)->bus();
    block.frames = frames;
    w.processBlock(block);
  }
  // One block of 64-bit stereo over frames samples from the pointers on.
  static void runStereo(CTestWrapper& w, double* inL, double* inR, double* outL, double* outR, int32_t frames) {
    void* ins[2] = {inL, inR};
    void* outs[2] = {outL, outR};
    CAudioBlockData block;
    block.input.channels = ins;
    block.input.channelCount = 2;
    block.input.is64Bit = true;
    block.output.channels = outs;
    block.output.channelCount = 2;
    block.output.is64Bit = true;
    block.frames = frames;
    w.processBlock(block);
  }
  static CAudioEvent plain(int32_t offset, int32_t index) {
    CAudioEvent e;
    e.offset = offset;
    e.kind = CAudioEvent::kPlain;
    e.index = index;
    return e;
  }
  static CAudioEvent param(int32_t offset, int32_t index, double value) {
    CAudioEvent e;
    e.offset = offset;
    e.kind = CAudioEvent::kParam;
    e.index = index;
    e.value = value;
    return e;
  }
  // The host index of a host-visible parameter by its short name.
  static int32_t hostIndex(CTestWrapper& w, const std::string& extName) {
    CAudioExtParamList* list = w.getExtParamList();
    for (int32_t i = 0; list != nullptr && i < list->getCount(); ++i)
      if (str(list->getEntry(i)->getExtName()) == extName)
        return i;
    ADD_FAILURE() << "no host parameter " << extName;
    return -1;
  }
  // Element 0 of group g of "plugin.modMain." + key.
  static double value(CTestWrapper& w, const std::string& key, int32_t group = 0) {
    CAudioParam* p = w.getCollector()->findParam(CString(("plugin.modMain." + key).c_str()));
    if (p == nullptr)
      return -12345.0;
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    if (group < s.getGroupCount() && s.getElementCount(group) > 0)
      return s.getGroup(group)[0];
    const double* d = s.getDefaultElement(0);
    return d != nullptr ? *d : -12345.0;
  }

  std::vector<std::unique_ptr<CTestWrapper>> wrappers;
  std::vector<std::pair<std::string, std::string>> saved;
};

} // namespace orv::test
