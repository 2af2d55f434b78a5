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
