#include "Audio/CAudioEventStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orv {
namespace {

CAudioEvent at(int32_t offset, int32_t index) {
  CAudioEvent e;
  e.offset = offset;
  e.kind = CAudioEvent::kParam;
  e.index = index;
  return e;
}

// The order a stable sort by the clamped offset gives.
std::vector<int32_t> expectedOrder(std::vector<CAudioEvent> events, int32_t frames) {
  for (CAudioEvent& e : events)
    e.offset = std::clamp(e.offset, 0, std::max(frames - 1, 0));
  std::stable_sort(events.begin(), events.end(),
                   [](const CAudioEvent& a, const CAudioEvent& b) { return a.offset < b.offset; });
  std::vector<int32_t> out;
  for (const CAudioEvent& e : events)
    out.push_back(e.index);
  return out;
}

std::vector<int32_t> walk(CAudioEventStore& store) {
  std::vector<int32_t> out;
  for (const CAudioEvent* e = store.peek(); e != nullptr; e = store.peek()) {
    out.push_back(e->index);
    store.advance();
  }
  return out;
}

TEST(CAudioEventStoreTest, SortsByOffsetKeepingArrivalOrder) {
  std::mt19937 gen(7);
  for (const int32_t count : {0, 1, 2, 3, 17, 500, 1184}) {
    for (const int32_t frames : {0, 1, 64, 1000}) {
      SCOPED_TRACE(testing::Message() << count << " events, " << frames << " frames");
      CAudioEventStore store;
      store.reserve(1184);
      std::vector<CAudioEvent> events;
      std::uniform_int_distribution<int32_t> offset(-20, frames + 20);
      for (int32_t i = 0; i < count; ++i) {
        // Few distinct offsets, so that ties are common.
        events.push_back(at(offset(gen) / 7 * 7, i));
        ASSERT_TRUE(store.add(events.back()));
      }
      store.sort(frames);
      EXPECT_EQ(walk(store), expectedOrder(events, frames));
      for (int32_t i = 0; i < store.count(); ++i) {
        EXPECT_GE(store.at(i).offset, 0);
        EXPECT_LE(store.at(i).offset, std::max(frames - 1, 0));
      }
    }
  }
}

// What an adapter adds: each parameter's points in order, parameter after
// parameter (runs of equal offsets across parameters, runs of one point,
// the whole block in order, every point a run of its own).
TEST(CAudioEventStoreTest, RunsAlreadyInOrderMergeKeepingArrivalOrder) {
  std::mt19937 gen(11);
  const struct {
    const char* name;
    std::vector<int32_t> runLengths;
  } cases[] = {
      {"one run", {64}},
      {"two runs", {32, 32}},
      {"uneven runs", {1, 40, 3, 0, 17, 2}},
      {"odd count of runs", {5, 5, 5}},
      {"64 runs of 32", std::vector<int32_t>(64, 32)},
      {"runs of one", std::vector<int32_t>(37, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAudioEventStore store;
    store.reserve(4096);
    std::vector<CAudioEvent> events;
    for (const int32_t length : c.runLengths) {
      std::vector<int32_t> offsets;
      std::uniform_int_distribution<int32_t> offset(0, 15);
      for (int32_t k = 0; k < length; ++k)
        offsets.push_back(offset(gen) * 32);
      std::sort(offsets.begin(), offsets.end());
      for (const int32_t o : offsets) {
        events.push_back(at(o, int32_t(events.size())));
        ASSERT_TRUE(store.add(events.back()));
      }
    }
    store.sort(512);
    EXPECT_EQ(walk(store), expectedOrder(events, 512));
  }
  // Descending offsets: every point a run of its own.
  CAudioEventStore store;
  store.reserve(100);
  std::vector<CAudioEvent> events;
  for (int32_t i = 0; i < 100; ++i) {
    events.push_back(at(99 - i / 2, i));
    ASSERT_TRUE(store.add(events.back()));
  }
  store.sort(100);
  EXPECT_EQ(walk(store), expectedOrder(events, 100));
}

TEST(CAudioEventStoreTest, AFullStoreRefusesAndClearEmpties) {
  CAudioEventStore store;
  EXPECT_FALSE(store.add(at(0, 0)));  // nothing reserved
  store.reserve(3);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_TRUE(store.add(at(10 - i, i)));
  EXPECT_FALSE(store.add(at(0, 9)));
  EXPECT_EQ(store.count(), 3);
  store.sort(100);
  EXPECT_EQ(walk(store), (std::vector<int32_t>{2, 1, 0}));
  store.clear();
  EXPECT_EQ(store.count(), 0);
  EXPECT_EQ(store.peek(), nullptr);
  EXPECT_TRUE(store.add(at(0, 4)));
}

} // namespace
} // namespace orv
