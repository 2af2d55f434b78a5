#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/COutputBufStream.h"
#include "Core/StreamTestStreams.h"
#include "Support/CLogCapture.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

Bytes pattern(size_t n, size_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = uint8_t((i + seed) * 31 + seed);
  return b;
}

} // namespace

TEST(COutputBufStreamTest, WritesReachTheTargetInBufferSizedChunks) {
  struct Case {
    const char* name;
    std::vector<size_t> writes;
    std::vector<size_t> chunks; // before flush
    int32_t pending;
  };
  const std::vector<Case> cases = {
      {"exactly full stays buffered", {32768}, {}, 32768},
      {"40000", {40000}, {32768}, 7232},
      {"70000 bypasses the buffer", {70000}, {32768, 37232}, 0},
      {"full, then one byte", {32768, 1}, {32768}, 1},
      {"small, then a buffer's worth", {100, 32768}, {32768}, 100},
      {"small, then a large one", {100, 70000}, {32768, 37332}, 0},
      {"zero bytes", {0, 0}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingOutput target;
    Bytes expected;
    {
      COutputBufStream s;
      ASSERT_EQ(s.open(&target), nullptr);
      for (size_t i = 0; i < c.writes.size(); ++i) {
        const Bytes b = pattern(c.writes[i], i);
        ASSERT_EQ(s.write(b.data(), int32_t(b.size())), nullptr);
        expected.insert(expected.end(), b.begin(), b.end());
      }
      EXPECT_EQ(target.sizes(), c.chunks);
      EXPECT_EQ(s.pending(), c.pending);
      ASSERT_EQ(s.flush(), nullptr);
      EXPECT_EQ(s.pending(), 0);
      EXPECT_EQ(s.flush(), nullptr);
    }
    EXPECT_EQ(target.all(), expected);
  }
}

TEST(COutputBufStreamTest, OpenWithPendingBytesKeepsTheOldTarget) {
  CRecordingOutput first, second;
  COutputBufStream s;
  ASSERT_EQ(s.open(&first), nullptr);
  ASSERT_EQ(s.write("0123456789", 10), nullptr);
  EXPECT_EQ(takeMessage(s.open(&second)), "A previously opened stream was not flushed.");
  ASSERT_EQ(s.flush(), nullptr);
  EXPECT_EQ(first.all().size(), 10u);
  ASSERT_EQ(s.open(&second), nullptr);
  ASSERT_EQ(s.write("ab", 2), nullptr);
  ASSERT_EQ(s.flush(), nullptr);
  EXPECT_EQ(second.all(), (Bytes{'a', 'b'}));
}

// Writes before open, or with a bad count, fail instead of touching memory.
TEST(COutputBufStreamTest, MisuseIsAnError) {
  COutputBufStream s;
  EXPECT_EQ(takeMessage(s.write("x", 1)), "The buffered stream has no target.");
  EXPECT_EQ(takeMessage(s.writeNarrowUTF8("x", true)), "The buffered stream has no target.");
  const uint32_t w[] = {'x', 0};
  EXPECT_EQ(takeMessage(s.writeWideUTF8(w, false)), "The buffered stream has no target.");
  EXPECT_EQ(s.flush(), nullptr);
  CRecordingOutput target;
  ASSERT_EQ(s.open(&target), nullptr);
  EXPECT_EQ(takeMessage(s.write("x", -1)), "Negative byte count -1.");
  EXPECT_EQ(s.pending(), 0);
}

TEST(COutputBufStreamTest, TargetErrorsGainALocationLine) {
  const Bytes big = pattern(70000, 1);
  CRecordingOutput failFirst;
  failFirst.failAt = 1;
  COutputBufStream a;
  ASSERT_EQ(a.open(&failFirst), nullptr);
  CError* err = a.write(big.data(), int32_t(big.size()));
  EXPECT_THAT(errorLines(err), ElementsAre("Target write failed.", HasSubstr("StreamTestStreams"),
                                           HasSubstr("Sources/Core/COutputBufStream(")));
  CError::release(err);

  CRecordingOutput failDirect;
  failDirect.failAt = 2;
  COutputBufStream b;
  ASSERT_EQ(b.open(&failDirect), nullptr);
  err = b.write(big.data(), int32_t(big.size()));
  EXPECT_EQ(err->lineCount(), 3);
  CError::release(err);

  CRecordingOutput failFlush;
  failFlush.failAt = 1;
  COutputBufStream c;
  ASSERT_EQ(c.open(&failFlush), nullptr);
  ASSERT_EQ(c.write("abc", 3), nullptr);
  err = c.flush();
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->lineCount(), 3);
  CError::release(err);
  EXPECT_EQ(c.pending(), 0);
}

TEST(COutputBufStreamTest, DestructorFlushesAndLogsAFailure) {
  CRecordingOutput target;
  {
    COutputBufStream s;
    ASSERT_EQ(s.open(&target), nullptr);
    ASSERT_EQ(s.write("tail", 4), nullptr);
  }
  EXPECT_EQ(target.all(), (Bytes{'t', 'a', 'i', 'l'}));

  CLogCapture capture;
  CRecordingOutput failing;
  failing.failAt = 1;
  {
    COutputBufStream s;
    ASSERT_EQ(s.open(&failing), nullptr);
    ASSERT_EQ(s.write("tail", 4), nullptr);
  }
  EXPECT_TRUE(capture.contains("Target write failed."));
}

// The text writers encode into the buffer and write it out first when the
// next character might not fit.
TEST(COutputBufStreamTest, TextWritersFlushBeforeACharacterThatMightNotFit) {
  CRecordingOutput target;
  COutputBufStream s;
  ASSERT_EQ(s.open(&target), nullptr);
  const Bytes fill = pattern(32767, 3);
  ASSERT_EQ(s.write(fill.data(), 32767), nullptr);
  ASSERT_EQ(s.writeNarrowUTF8("\xE9", true), nullptr);
  EXPECT_EQ(target.sizes(), (std::vector<size_t>{32767}));
  EXPECT_EQ(s.pending(), 3);

  const Bytes more = pattern(32762, 4);
  ASSERT_EQ(s.write(more.data(), int32_t(more.size())), nullptr); // 32765 pending
  const uint32_t text[] = {0x1F600, 0xD800, 'x', 0};
  ASSERT_EQ(s.writeWideUTF8(text, false), nullptr);
  EXPECT_EQ(target.sizes(), (std::vector<size_t>{32767, 32765}));
  ASSERT_EQ(s.flush(), nullptr);

  Bytes expected = fill;
  expected.insert(expected.end(), {0xC3, 0xA9, 0});
  expected.insert(expected.end(), more.begin(), more.end());
  expected.insert(expected.end(), {0xF0, 0x9F, 0x98, 0x80, 'x'});
  EXPECT_EQ(target.all(), expected);

  // A NUL that lands on a full buffer goes into the next one.
  CRecordingOutput t2;
  COutputBufStream s2;
  ASSERT_EQ(s2.open(&t2), nullptr);
  const std::string ascii(32768, 'a');
  ASSERT_EQ(s2.writeNarrowUTF8(ascii.c_str(), true), nullptr);
  ASSERT_EQ(s2.flush(), nullptr);
  EXPECT_EQ(t2.all().size(), 32769u);
  EXPECT_EQ(t2.all().back(), 0);
}
