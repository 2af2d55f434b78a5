#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/StreamTestStreams.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

Bytes pattern(size_t n, size_t seed = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = uint8_t(i * 13 + seed);
  return b;
}

bool insideObject(const CWriteSeqBuffer& b, const void* p) {
  auto* lo = reinterpret_cast<const uint8_t*>(&b);
  auto* q = static_cast<const uint8_t*>(p);
  return q >= lo && q < lo + sizeof(CWriteSeqBuffer);
}

// The block sizes in record order; the last one is the current block.
std::vector<int32_t> blockSizes(const CWriteSeqBuffer& b) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i + 1 < b.blockCount(); ++i)
    out.push_back(b.block(i).used);
  out.push_back(b.currentBlockSize());
  return out;
}

Bytes contents(const CWriteSeqBuffer& b) {
  Bytes out(size_t(b.getSize()));
  b.copyTo(out.data());
  return out;
}

} // namespace

TEST(CWriteSeqBufferTest, FirstKilobyteNeedsNoAllocation) {
  CWriteSeqBuffer b;
  EXPECT_EQ(b.getSize(), 0);
  const Bytes kb = pattern(1024);
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(b.write(kb.data() + 256 * i, 256), nullptr);
  EXPECT_EQ(b.getSize(), 1024);
  EXPECT_EQ(b.blockCount(), 1);
  EXPECT_EQ(b.recordCapacity(), 1);
  EXPECT_EQ(b.currentFree(), 0);
  EXPECT_TRUE(insideObject(b, b.block(0).bytes));

  ASSERT_EQ(b.write("+", 1), nullptr);
  EXPECT_EQ(blockSizes(b), (std::vector<int32_t>{1024, 2048}));
  EXPECT_FALSE(insideObject(b, b.block(1).bytes));
  Bytes expected = kb;
  expected.push_back('+');
  EXPECT_EQ(contents(b), expected);
}

TEST(CWriteSeqBufferTest, BlockSizes) {
  struct Case {
    const char* name;
    std::vector<int32_t> writes;
    std::vector<int32_t> sizes;
    int32_t free;
  };
  const std::vector<Case> cases = {
      {"one write of 5000", {5000}, {1024, 3976}, 0},
      {"5000, then one byte", {5000, 1}, {1024, 3976, 2048}, 2047},
      {"small blocks, then large ones",
       {1024, 2048, 2048, 2048, 2048, 2048, 1, 32767, 1},
       {1024, 2048, 2048, 2048, 2048, 2048, 32768, 32768},
       32767},
      {"seventh block after large earlier ones", {1024, 9000, 9000, 9000, 9000, 9000, 1},
       {1024, 9000, 9000, 9000, 9000, 9000, 32768}, 32767},
      {"a write larger than a large block", {1024, 2048, 2048, 2048, 2048, 2048, 40000},
       {1024, 2048, 2048, 2048, 2048, 2048, 40000}, 0},
      {"a write spans two blocks at most", {1000, 100000}, {1024, 99976}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWriteSeqBuffer b;
    Bytes expected;
    for (size_t i = 0; i < c.writes.size(); ++i) {
      const Bytes w = pattern(size_t(c.writes[i]), i);
      ASSERT_EQ(b.write(w.data(), int32_t(w.size())), nullptr);
      expected.insert(expected.end(), w.begin(), w.end());
    }
    EXPECT_EQ(blockSizes(b), c.sizes);
    EXPECT_EQ(b.currentFree(), c.free);
    EXPECT_EQ(b.getSize(), int32_t(expected.size()));
    EXPECT_EQ(contents(b), expected);
  }
}

// A text writer closes a block that has fewer than 2 (8-bit) or 4 (32-bit)
// bytes left; the unused bytes do not count.
TEST(CWriteSeqBufferTest, TextWritersCloseNearlyFullBlocks) {
  CWriteSeqBuffer a;
  const Bytes head = pattern(1023);
  ASSERT_EQ(a.write(head.data(), 1023), nullptr);
  ASSERT_EQ(a.writeNarrowUTF8("\xE9", false), nullptr);
  EXPECT_EQ(blockSizes(a), (std::vector<int32_t>{1023, 2048}));
  EXPECT_EQ(a.getSize(), 1025);
  Bytes expected = head;
  expected.insert(expected.end(), {0xC3, 0xA9});
  EXPECT_EQ(contents(a), expected);

  CWriteSeqBuffer b;
  ASSERT_EQ(b.write(head.data(), 1021), nullptr);
  const uint32_t emoji[] = {0x1F600, 0};
  ASSERT_EQ(b.writeWideUTF8(emoji, true), nullptr);
  EXPECT_EQ(blockSizes(b), (std::vector<int32_t>{1021, 2048}));
  EXPECT_EQ(b.getSize(), 1026);
  expected.assign(head.begin(), head.begin() + 1021);
  expected.insert(expected.end(), {0xF0, 0x9F, 0x98, 0x80, 0});
  EXPECT_EQ(contents(b), expected);

  CWriteSeqBuffer c;
  const uint32_t codes[] = {0x41, 0xD800, 0x10000, 0x110000, 0};
  ASSERT_EQ(c.writeWideUTF8(codes, false), nullptr);
  EXPECT_EQ(contents(c), (Bytes{0x41, 0xF0, 0x90, 0x80, 0x80}));

  // Long text runs over many blocks without losing a byte.
  CWriteSeqBuffer d;
  std::string text;
  for (int i = 0; i < 60000; ++i)
    text += char(i % 3 == 0 ? 0xE9 : 'a' + i % 26);
  ASSERT_EQ(d.writeNarrowUTF8(text.c_str(), true), nullptr);
  CRecordingOutput reference;
  ASSERT_EQ(reference.writeNarrowUTF8(text.c_str(), true), nullptr);
  EXPECT_EQ(contents(d), reference.all());
  EXPECT_GE(d.blockCount(), 8);
}

TEST(CWriteSeqBufferTest, GetDataMovesTheContentOut) {
  CWriteSeqBuffer b;
  CByteArray out;
  out.assign(pattern(500).data(), 500);
  b.getData(out);
  EXPECT_EQ(out.length(), 0);
  EXPECT_TRUE(out.isInline());

  ASSERT_EQ(b.write(pattern(65).data(), 65), nullptr);
  b.getData(out);
  EXPECT_EQ(out.length(), 65);
  EXPECT_FALSE(out.isInline());
  EXPECT_EQ(Bytes(out.data(), out.data() + 65), pattern(65));
  EXPECT_EQ(b.getSize(), 0);

  Bytes expected;
  for (int i = 0; i < 12; ++i) {
    const Bytes w = pattern(3000, size_t(i));
    ASSERT_EQ(b.write(w.data(), 3000), nullptr);
    expected.insert(expected.end(), w.begin(), w.end());
  }
  const int32_t capacity = b.recordCapacity();
  EXPECT_GE(capacity, 7);
  b.getData(out);
  EXPECT_EQ(Bytes(out.data(), out.data() + out.length()), expected);
  EXPECT_EQ(b.getSize(), 0);
  EXPECT_EQ(b.blockCount(), 1);
  EXPECT_EQ(b.recordCapacity(), capacity);
  EXPECT_TRUE(insideObject(b, b.block(0).bytes));

  ASSERT_EQ(b.write(pattern(2000).data(), 2000), nullptr);
  EXPECT_EQ(blockSizes(b), (std::vector<int32_t>{1024, 2048}));
  b.reset();
  EXPECT_EQ(b.getSize(), 0);
  EXPECT_EQ(b.blockCount(), 1);
  EXPECT_EQ(b.recordCapacity(), capacity);
  ASSERT_EQ(b.write("z", 1), nullptr);
  EXPECT_EQ(contents(b), (Bytes{'z'}));
}

TEST(CWriteSeqBufferTest, WriteToCopiesBlockByBlock) {
  CWriteSeqBuffer b;
  const Bytes w = pattern(5000);
  ASSERT_EQ(b.write(w.data(), 5000), nullptr);
  ASSERT_EQ(b.write("!", 1), nullptr);

  CRecordingOutput all;
  ASSERT_EQ(b.writeTo(all), nullptr);
  EXPECT_EQ(all.sizes(), (std::vector<size_t>{1024, 3976, 1}));
  EXPECT_EQ(all.all(), contents(b));

  CRecordingOutput failing;
  failing.failAt = 2;
  CError* err = b.writeTo(failing);
  EXPECT_THAT(errorLines(err), ElementsAre("Target write failed.", HasSubstr("StreamTestStreams"),
                                           HasSubstr("Sources/Core/CWriteSeqBuffer(")));
  CError::release(err);
  EXPECT_EQ(failing.calls, 2);
  EXPECT_EQ(failing.sizes(), (std::vector<size_t>{1024}));
  EXPECT_EQ(b.getSize(), 5001);
  EXPECT_EQ(all.all(), contents(b));

  CWriteSeqBuffer empty;
  CRecordingOutput none;
  ASSERT_EQ(empty.writeTo(none), nullptr);
  EXPECT_EQ(none.all().size(), 0u);
}

TEST(CWriteSeqBufferTest, NonPositiveWritesAddNothing) {
  CWriteSeqBuffer b;
  EXPECT_EQ(b.write(nullptr, 0), nullptr);
  EXPECT_EQ(b.write("x", -5), nullptr);
  EXPECT_EQ(b.getSize(), 0);
}

TEST(CWriteSeqBufferTest, CreatedFromThePool) {
  auto* b = new CWriteSeqBuffer;
  ASSERT_EQ(b->write(pattern(4000).data(), 4000), nullptr);
  EXPECT_EQ(b->getSize(), 4000);
  delete b;
}
