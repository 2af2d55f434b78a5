#include "Audio/CParamInterfaceQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/CByteArray.h"

using namespace orv;

namespace {

CByteArray block(char tag, int32_t length) {
  CByteArray b;
  b.setLength(length);
  std::memset(b.data(), tag, size_t(length));
  return b;
}

// The first byte of every block, oldest first; the queue ends empty.
std::string drain(CParamInterfaceQueue& q) {
  std::string out;
  CByteArray b;
  while (q.pop(b))
    out += char(b[0]);
  return out;
}

constexpr int64_t kCost = 100 + CParamInterfaceQueue::kBlockOverhead;

TEST(CParamInterfaceQueueTest, KeepsOrderAndCountsBytes) {
  CParamInterfaceQueue q;
  for (char c : std::string("abc")) {
    CByteArray b = block(c, 100);
    EXPECT_EQ(q.push(b, false), 0);
    EXPECT_TRUE(b.isEmpty());
  }
  CByteArray empty;
  EXPECT_EQ(q.push(empty, false), 0);
  EXPECT_EQ(q.count(), 3);
  EXPECT_EQ(q.bytes(), 3 * kCost);
  EXPECT_EQ(q.peekSize(), 100);
  EXPECT_EQ(drain(q), "abc");
  EXPECT_EQ(q.bytes(), 0);
  EXPECT_EQ(q.peekSize(), 0);
}

TEST(CParamInterfaceQueueTest, AFullQueueGivesUpVisualisationDataFirst) {
  struct Case {
    const char* what;
    std::string kinds; // v: visualisation, s: state
    std::string kept;
    int32_t dropped;
  };
  // Room for four blocks; the fifth (a state block "E") makes room.
  const Case cases[] = {
      {"oldest visualisation goes", "svsv", "ACDE", 1},
      {"no visualisation: oldest goes", "ssss", "BCDE", 1},
      {"all visualisation", "vvvv", "BCDE", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CParamInterfaceQueue q(4 * kCost);
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      CByteArray b = block(char('A' + i), 100);
      ASSERT_EQ(q.push(b, c.kinds[i] == 'v'), 0);
    }
    CByteArray last = block('E', 100);
    EXPECT_EQ(q.push(last, false), c.dropped);
    EXPECT_LE(q.bytes(), q.getMaxBytes());
    EXPECT_EQ(drain(q), c.kept);
  }
}

TEST(CParamInterfaceQueueTest, StaysWithinItsBoundUnderAFlood) {
  CParamInterfaceQueue q(64 * kCost);
  int64_t dropped = 0;
  for (int32_t i = 0; i < 100000; ++i) {
    CByteArray b = block(char('a' + i % 26), 100);
    dropped += q.push(b, i % 3 == 0);
    ASSERT_LE(q.bytes(), q.getMaxBytes());
  }
  EXPECT_EQ(q.count(), 64);
  EXPECT_EQ(dropped, 100000 - 64);
  EXPECT_EQ(q.droppedCount(), dropped);
  // A block larger than the bound never fits.
  CByteArray huge = block('z', int32_t(64 * kCost));
  EXPECT_EQ(q.push(huge, false), 1);
  EXPECT_EQ(q.count(), 64);
}

} // namespace
