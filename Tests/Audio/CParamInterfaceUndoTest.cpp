#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Platform/CThreadRole.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class CParamInterfaceUndoTest : public CParamInterfaceFixture {
protected:
  void SetUp() override {
    CParamInterfaceFixture::SetUp();
    ASSERT_EQ(connector->registerClient(nullptr), 0);
    ASSERT_EQ(connector->registerClient(nullptr), 1);
    gain = param("plugin.gain", floatFormat(), {{0.0, 0.0}, {0.0, 0.0}});
    ASSERT_EQ(run(CMessageBytes("listen-param").text("plugin.gain").i32(1).take()), "");
    drain(0);
  }
  std::string create(int32_t undoId, const char* caption = "Edit", int32_t merge = 0, int32_t key = 0) {
    return run(CMessageBytes("create-undo-data").i32(undoId).text(caption).i32(merge).i32(key).take());
  }
  std::string set(int32_t undoId, int32_t group, int32_t start, const std::vector<double>& v) {
    return run(CMessageBytes("change-param").i32(1).i32(undoId).change(change(group, start, v, false, floatFormat())).take());
  }
  std::string submit(int32_t undoId, const char* caption = "") {
    return run(CMessageBytes("submit-undo-data").i32(undoId).text(caption).take());
  }
  std::string moveTo(int32_t position) { return run(CMessageBytes("set-undo-history-pos").i32(position).take()); }
  int32_t records() const { return base->getHistory() != nullptr ? base->getHistory()->getCount() : 0; }
  // The "update-undo-history" messages of a channel as (position, labels).
  std::vector<std::pair<int32_t, std::vector<std::string>>> histories(int32_t channel) {
    std::vector<std::pair<int32_t, std::vector<std::string>>> out;
    for (CMessageView& m : drain(channel)) {
      if (m.name != "update-undo-history")
        continue;
      const int32_t position = m.readInt();
      std::vector<std::string> labels(size_t(m.readInt()));
      for (std::string& label : labels)
        label = m.readString();
      out.emplace_back(position, labels);
    }
    return out;
  }
  // The record's one group of gain as a plain value.
  double value(int32_t group = 0, int32_t element = 0) { return gain->getValues().getGroup(group)[element]; }

  CAudioParam* gain = nullptr;
};

TEST_F(CParamInterfaceUndoTest, ASubmittedEntryIsOneGestureAndOneRecord) {
  ASSERT_EQ(create(10), "");
  ASSERT_EQ(set(10, 0, 0, {0.25}), "");
  ASSERT_EQ(set(10, 0, 0, {0.5}), "");
  ASSERT_EQ(submit(10, "Gain"), "");
  EXPECT_THAT(provider.calls, ElementsAre("begin plugin.gain 0 0", "end plugin.gain 0 0"));
  ASSERT_EQ(records(), 1);
  EXPECT_EQ(str(base->getHistory()->getRecord(0)->getLabel()), "Gain");
  for (int32_t channel : {0, 1}) {
    SCOPED_TRACE(channel);
    EXPECT_THAT(histories(channel), ElementsAre(std::make_pair(1, std::vector<std::string>{"Undo history start", "Gain"})));
  }
  EXPECT_TRUE(base->getPendingUndoData().isEmpty());

  // An empty caption keeps the one of creation; a second submit of the id does nothing.
  ASSERT_EQ(create(11, "Created"), "");
  ASSERT_EQ(set(11, 0, 0, {0.75}), "");
  ASSERT_EQ(submit(11), "");
  ASSERT_EQ(submit(11, "Again"), "");
  ASSERT_EQ(records(), 2);
  EXPECT_EQ(str(base->getHistory()->getRecord(1)->getLabel()), "Created");
}

TEST_F(CParamInterfaceUndoTest, ARemovedEntryEndsItsGesturesAndRecordsNothing) {
  ASSERT_EQ(create(10), "");
  ASSERT_EQ(set(10, 0, 0, {0.25, 0.5}), "");
  ASSERT_EQ(run(CMessageBytes("remove-undo-data").i32(10).take()), "");
  EXPECT_THAT(provider.calls, ElementsAre("begin plugin.gain 0 0", "begin plugin.gain 0 1", "end plugin.gain 0 0",
                                          "end plugin.gain 0 1"));
  EXPECT_EQ(records(), 0);
  EXPECT_EQ(value(0, 1), 0.5);
  EXPECT_THAT(histories(0), IsEmpty());
  // Unknown ids are ignored.
  EXPECT_EQ(run(CMessageBytes("remove-undo-data").i32(10).take()), "");
  EXPECT_EQ(submit(99), "");
  EXPECT_EQ(provider.calls.size(), 4u);
}

TEST_F(CParamInterfaceUndoTest, EntriesOfOneMergeKeyFoldIntoOneRecord) {
  ASSERT_EQ(create(10, "Drag", 1, 7), "");
  ASSERT_EQ(set(10, 0, 0, {0.25, 0.25}), "");
  ASSERT_EQ(submit(10), "");
  ASSERT_EQ(create(11, "Drag", 1, 7), "");
  ASSERT_EQ(set(11, 0, 0, {0.5, 0.5}), "");
  ASSERT_EQ(submit(11), "");
  EXPECT_EQ(records(), 1);
  ASSERT_EQ(moveTo(0), "");
  EXPECT_EQ(value(), 0.0);
  ASSERT_EQ(moveTo(1), "");
  EXPECT_EQ(value(), 0.5);
  // Another key makes its own record.
  ASSERT_EQ(create(12, "Drag", 1, 8), "");
  ASSERT_EQ(set(12, 0, 0, {0.75, 0.75}), "");
  ASSERT_EQ(submit(12), "");
  EXPECT_EQ(records(), 2);
}

TEST_F(CParamInterfaceUndoTest, TheHistoryKeepsAtMost32Records) {
  for (int32_t i = 0; i < 40; ++i) {
    ASSERT_EQ(create(100 + i), "");
    ASSERT_EQ(set(100 + i, 0, 0, {double(i + 1)}), "");
    ASSERT_EQ(submit(100 + i), "");
  }
  EXPECT_EQ(records(), 32);
  EXPECT_EQ(base->getHistory()->position, 32);
}

TEST_F(CParamInterfaceUndoTest, MovingToZeroUndoesEveryRecordNewestFirst) {
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(create(10 + i), "");
    ASSERT_EQ(set(10 + i, 0, 0, {double(i + 1)}), "");
    ASSERT_EQ(submit(10 + i), "");
  }
  drain(0);
  CChangeRecorder recorder(collector, gain);
  ASSERT_EQ(moveTo(0), "");
  ASSERT_EQ(recorder.seen.size(), 3u);
  EXPECT_EQ(recorder.seen[0].values[0], 2.0);
  EXPECT_EQ(recorder.seen[1].values[0], 1.0);
  EXPECT_EQ(recorder.seen[2].values[0], 0.0);
  EXPECT_THAT(histories(0), ElementsAre(std::make_pair(0, std::vector<std::string>{"Undo history start", "Edit",
                                                                                  "Edit", "Edit"})));
  EXPECT_THAT(provider.calls.size(), 6u);
  // The current position again, or one outside the history: nothing.
  ASSERT_EQ(moveTo(0), "");
  ASSERT_EQ(moveTo(4), "");
  ASSERT_EQ(moveTo(-1), "");
  EXPECT_THAT(histories(0), IsEmpty());
  EXPECT_EQ(recorder.seen.size(), 3u);
}

TEST_F(CParamInterfaceUndoTest, AHistoryRequestIsAnsweredOnItsChannel) {
  ASSERT_EQ(run(CMessageBytes("request-undo-history").i32(1).take()), "");
  EXPECT_THAT(histories(0), IsEmpty());
  EXPECT_THAT(histories(1), ElementsAre(std::make_pair(0, std::vector<std::string>{"Undo history start"})));
}

// The host must leave "touch" however an entry ends.
TEST_F(CParamInterfaceUndoTest, EveryWayAnEntryEndsEndsItsGestures) {
  struct Case {
    const char* what;
    int32_t undoId;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"replaced under its id", 10, [&] { ASSERT_EQ(create(10), ""); }},
      {"its editor left", 65536 + 1, [&] { connector->unregisterClient(1); }},
      {"the base ended", 20, [&] { plugin->findChild(CString("interface-base"))->deinit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    provider.calls.clear();
    ASSERT_EQ(create(c.undoId), "");
    ASSERT_EQ(set(c.undoId, 1, 0, {0.5}), "");
    c.end();
    EXPECT_THAT(provider.calls, ElementsAre("begin plugin.gain 1 0", "end plugin.gain 1 0"));
  }
}

// Groups from 256 on have keys of their own.
TEST_F(CParamInterfaceUndoTest, GesturesOfHighGroupsDoNotCollide) {
  ASSERT_EQ(create(10), "");
  ASSERT_EQ(set(10, 0, 0, {0.5}), "");
  ASSERT_EQ(set(10, 256, 0, {0.5}), "");
  ASSERT_EQ(set(10, 512, 1, {0.5}), "");
  ASSERT_EQ(submit(10), "");
  EXPECT_THAT(provider.calls, ElementsAre("begin plugin.gain 0 0", "begin plugin.gain 256 0", "begin plugin.gain 512 1",
                                          "end plugin.gain 0 0", "end plugin.gain 256 0", "end plugin.gain 512 1"));
}

} // namespace

namespace {

// A history change on the audio thread (a program change from the host)
// becomes a flag; the editors hear it at their next poll.
TEST_F(CParamInterfaceUndoTest, AHistoryChangeOnTheAudioThreadWaitsForThePoll) {
  {
    plat::CAudioThreadScope scope;
    base->onUndoHistoryChanged();
    base->onUndoHistoryChanged();
  }
  EXPECT_EQ(connector->getQueuedCount(0), 0);
  EXPECT_THAT(histories(0), ElementsAre(std::make_pair(0, std::vector<std::string>{"Undo history start"})));
  EXPECT_THAT(histories(1), ElementsAre(std::make_pair(0, std::vector<std::string>{"Undo history start"})));
  EXPECT_THAT(histories(0), IsEmpty());
}

} // namespace
