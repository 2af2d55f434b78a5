// What editors cost the audio thread: nothing for an editor is built there.
// Automation only marks the listeners; an editor that never reads its queue
// costs no memory, and the marks allocate nothing.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Audio/ParamTestSupport.h"
#include "Platform/CThreadRole.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr int32_t kParams = 37;
// 60 s of 512-sample blocks at 48 kHz.
constexpr int32_t kBlocks = 60 * 48000 / 512;

class CParamInterfaceBoundsTest : public CParamInterfaceFixture {
protected:
  void SetUp() override {
    CParamInterfaceFixture::SetUp();
    for (int32_t i = 0; i < kParams; ++i)
      params.push_back(param(("plugin.p" + std::to_string(i)).c_str(), floatFormat(), {{0.0}, {0.0}}));
    editor = openEditor("ed0");
    for (int32_t i = 0; i < kParams; ++i)
      editor.client->addParamListener(params[size_t(i)]->getName(), &listener);
  }
  // One block of the audio thread: the collector's turn, then a new value
  // for every parameter.
  void automate(int32_t block) {
    if (CAudioParamChangeList* list = collector->takePending()) {
      collector->applyChanges(*list);
      CAudioParamCollector::releaseList(list);
    }
    for (int32_t i = 0; i < kParams; ++i) {
      CAudioParam::CLock lock;
      if (!lock.tryAcquire(params[size_t(i)]))
        continue;
      const std::vector<double> v{double(block % 100) / 100.0};
      params[size_t(i)]->setValues(change(i % 2, 0, v, true, floatFormat()), &lock, CAudioParamChangeContext());
    }
  }

  std::vector<CAudioParam*> params;
  CEditor editor;
  CRecordingParamListener listener;
};

TEST_F(CParamInterfaceBoundsTest, AnEditorThatNeverPollsStaysWithinItsBound) {
  const int64_t listened = connector->getQueuedBytes(0);
  EXPECT_GT(listened, 0);
  std::thread audio([&] {
    plat::CAudioThreadScope scope;
    for (int32_t b = 0; b < kBlocks; ++b)
      automate(b);
  });
  audio.join();
  EXPECT_EQ(connector->getQueuedBytes(0), listened);
  EXPECT_LE(connector->getQueuedBytes(0), CParamInterfaceQueue::kDefaultMaxBytes);
  EXPECT_EQ(connector->getDroppedCount(0), 0);

  // The editor's next poll hears the answers to its listening (defaults
  // and two groups each), then each changed group once, with its last value.
  ASSERT_EQ(takeMessage(editor.connector->poll()), "");
  ASSERT_EQ(listener.values.size(), size_t(4 * kParams));
  for (size_t i = 3 * kParams; i < listener.values.size(); ++i) {
    EXPECT_EQ(listener.values[i].group, int32_t((i - 3 * kParams) % 2));
    EXPECT_EQ(listener.values[i].values, std::vector<double>{double((kBlocks - 1) % 100) / 100.0});
  }
}

TEST_F(CParamInterfaceBoundsTest, MarkingChangesAllocatesNothingOnTheAudioThread) {
  if (!CAllocationWatch::available())
    GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  // Warm: the first notifications may fill pool blocks.
  automate(0);
  int64_t allocations = -1;
  std::thread audio([&] {
    plat::CAudioThreadScope scope;
    const std::vector<double> v{0.5};
    const CAudioParamChange c = change(0, 0, v, true, floatFormat());
    CAllocationWatch watch;
    for (int32_t b = 0; b < 1000; ++b) {
      for (CAudioParam* p : params) {
        CAudioParam::CLock lock;
        if (!lock.tryAcquire(p))
          continue;
        CAudioParam::CChangeRecord record;
        record.origin = p;
        record.key = collector->getKey(p);
        record.change = &c;
        record.lock = &lock;
        collector->notify(record);
      }
    }
    allocations = watch.count();
  });
  audio.join();
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(base->hasPendingChanges());
}

} // namespace
