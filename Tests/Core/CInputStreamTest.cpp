#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CPosStream.h"
#include "Core/CString.h"
#include "Core/StreamTestStreams.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

int64_t positionOf(CMemoryReader& r) {
  int64_t p = -1;
  EXPECT_EQ(r.getPosition(&p), nullptr);
  return p;
}

Bytes stringItem(int32_t n, const Bytes& body) {
  Bytes b;
  b.reserve(4 + body.size());
  appendInt32(b, n);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

} // namespace

// --- strings

struct StringCase {
  const char* name;
  Bytes item;
  std::vector<uint32_t> expected;
  bool wide;
  int64_t consumed;
};

TEST(CInputStreamTest, ReadStringItems) {
  const std::vector<StringCase> cases = {
      {"length 0", stringItem(0, {'x'}), {}, false, 4},
      {"length -1", stringItem(-1, {'x'}), {}, false, 4},
      {"most negative length", stringItem(INT32_MIN, {'x'}), {}, false, 4},
      {"ascii", stringItem(3, {'a', 'b', 'c', 'z'}), {'a', 'b', 'c'}, false, 7},
      {"latin-1 stays 8-bit", stringItem(2, {0xC3, 0xA9}), {0xE9}, false, 6},
      {"emoji widens", stringItem(4, {0xF0, 0x9F, 0x98, 0x80}), {0x1F600}, true, 8},
      {"sequence cut by the count", stringItem(3, {'a', 0xE2, 0x82, 0xAC}), {'a', 0xFFFD}, true, 7},
      {"stops at NUL", stringItem(3, {'a', 0, 'b'}), {'a'}, false, 7},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryReader r(c.item.data(), int32_t(c.item.size()));
    CString s;
    s.setWide(std::vector<uint32_t>{0x2603, 0}.data()); // old wide content must go
    ASSERT_EQ(r.readString(s), nullptr);
    EXPECT_EQ(s.isWide(), c.wide);
    std::vector<uint32_t> got;
    for (int32_t i = 0; i < s.length(); ++i)
      got.push_back(s[i]);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(positionOf(r), c.consumed);
  }
}

TEST(CInputStreamTest, StringLengthLimit) {
  Bytes item = stringItem(CInputStream::kMaxStringBytes, Bytes(CInputStream::kMaxStringBytes, 'q'));
  CMemoryReader ok(item.data(), int32_t(item.size()));
  CString s;
  ASSERT_EQ(ok.readString(s), nullptr);
  EXPECT_EQ(s.length(), 61440);
  EXPECT_EQ(s[61439], uint32_t('q'));

  for (int32_t n : {61441, INT32_MAX}) {
    Bytes big = stringItem(n, Bytes(70000, 'q'));
    CMemoryReader r(big.data(), int32_t(big.size()));
    CError* err = r.readString(s);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(errorLines(err)[0], "String length " + std::to_string(n) + " too long in readString().");
    CError::release(err);
    EXPECT_EQ(positionOf(r), 4);
    EXPECT_TRUE(s.isEmpty());
  }
}

TEST(CInputStreamTest, StringReadErrorsGainALocationLine) {
  const Bytes shortLength = {1, 0};
  CMemoryReader a(shortLength.data(), 2);
  CString s;
  CError* err = a.readString(s);
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(errorLines(err), ElementsAre("Premature end of memory resource while reading (pos 0, count 4, size 2).",
                                           HasSubstr("Sources/Core/CMemoryReader("),
                                           HasSubstr("Sources/Core/CInputStream(")));
  CError::release(err);

  const Bytes shortBody = stringItem(10, {'a', 'b'});
  CMemoryReader b(shortBody.data(), int32_t(shortBody.size()));
  err = b.readString(s);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->lineCount(), 3);
  EXPECT_EQ(errorLines(err)[0], "Premature end of memory resource while reading (pos 4, count 10, size 6).");
  CError::release(err);
}

// --- blobs

TEST(CInputStreamTest, BlobsReadAndSkip) {
  Bytes b;
  appendInt32(b, 0);
  appendInt32(b, 3);
  b.insert(b.end(), {7, 8, 9});
  appendInt32(b, 2);
  b.insert(b.end(), {5, 6});
  CMemoryReader r(b.data(), int32_t(b.size()));
  CByteArray a;
  a.assign("old", 3);
  ASSERT_EQ(r.readBlob(a), nullptr);
  EXPECT_EQ(a.length(), 0);
  ASSERT_EQ(r.readBlob(a), nullptr);
  EXPECT_THAT(std::vector<uint8_t>(a.data(), a.data() + a.length()), ElementsAre(7, 8, 9));
  ASSERT_EQ(r.skipBlob(), nullptr);
  EXPECT_EQ(positionOf(r), int64_t(b.size()));
}

// A damaged length is refused before anything is allocated, and the array
// keeps what it held.
TEST(CInputStreamTest, BadBlobLengthsAreRefused) {
  struct Case {
    const char* name;
    int32_t length;
    bool positioned;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"negative", -1, true, "Negative blob length -1."},
      {"negative, plain stream", INT32_MIN, false, "Negative blob length -2147483648."},
      {"beyond the end", 9, true, "Blob length 9 exceeds the 8 bytes left in the stream."},
      {"huge", INT32_MAX, true, "Blob length 2147483647 exceeds the 8 bytes left in the stream."},
      {"huge, plain stream", INT32_MAX, false, "Plain input ended."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b;
    appendInt32(b, c.length);
    b.insert(b.end(), 8, 0xAB);
    CByteArray a;
    a.assign("keep", 4);
    CError* err;
    if (c.positioned) {
      CMemoryReader r(b.data(), int32_t(b.size()));
      err = r.readBlob(a);
      EXPECT_EQ(positionOf(r), 4);
    } else {
      CPlainInput in(b);
      err = in.readBlob(a);
    }
    EXPECT_EQ(takeMessage(err), c.message);
    EXPECT_EQ(a.length(), 4);
    EXPECT_EQ(std::memcmp(a.data(), "keep", 4), 0);
  }

  Bytes neg;
  appendInt32(neg, -5);
  CMemoryReader r(neg.data(), 4);
  EXPECT_EQ(takeMessage(r.skipBlob()), "Negative blob length -5.");
}

// Without a size to check against, a long blob grows with the bytes read.
TEST(CInputStreamTest, LongBlobFromPlainStream) {
  Bytes b;
  appendInt32(b, 70000);
  for (int i = 0; i < 70000; ++i)
    b.push_back(uint8_t(i * 7));
  CPlainInput in(b);
  CByteArray a;
  ASSERT_EQ(in.readBlob(a), nullptr);
  ASSERT_EQ(a.length(), 70000);
  EXPECT_EQ(std::memcmp(a.data(), b.data() + 4, 70000), 0);
  EXPECT_THAT(in.reads, ElementsAre(4, 32768, 32768, 4464));
}

// --- default skip and readAvail

TEST(CInputStreamTest, DefaultSkipReadsInChunks) {
  CPlainInput in(Bytes(70000, 1));
  EXPECT_EQ(in.skip(0), nullptr);
  EXPECT_EQ(in.skip(-3), nullptr);
  EXPECT_TRUE(in.reads.empty());
  ASSERT_EQ(in.skip(69999), nullptr);
  EXPECT_THAT(in.reads, ElementsAre(32768, 32768, 4463));
  CError* err = in.skip(2);
  EXPECT_THAT(errorLines(err), ElementsAre("Plain input ended.", HasSubstr("StreamTestStreams"),
                                           HasSubstr("Sources/Core/CInputStream(")));
  CError::release(err);
}

TEST(CInputStreamTest, DefaultReadAvailIsAllOrError) {
  CPlainInput in(Bytes(10, 2));
  uint8_t buf[16];
  int32_t n = 4;
  ASSERT_EQ(in.readAvail(buf, &n), nullptr);
  EXPECT_EQ(n, 4);
  n = 16;
  CError* err = in.readAvail(buf, &n);
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(errorLines(err), ElementsAre("Plain input ended.", HasSubstr("StreamTestStreams"),
                                           HasSubstr("Sources/Core/CInputStream(")));
  CError::release(err);
  n = -1;
  EXPECT_EQ(in.readAvail(buf, &n), nullptr);
  EXPECT_EQ(n, 0);
}

// --- memory readers

TEST(CMemoryReaderTest, TenByteReader) {
  const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CMemoryReaderStatic r(data, 10);
  uint8_t buf[16] = {};
  EXPECT_EQ(takeMessage(r.read(buf, 11)),
            "Premature end of memory resource while reading (pos 0, count 11, size 10).");
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(positionOf(r), 0);
  EXPECT_EQ(r.getMemoryPtr(), data);

  int32_t n = 11;
  ASSERT_EQ(r.readAvail(buf, &n), nullptr);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(buf[9], 9);
  EXPECT_EQ(r.getMemoryPtr(), nullptr);
  n = 5;
  ASSERT_EQ(r.readAvail(buf, &n), nullptr);
  EXPECT_EQ(n, 0);

  EXPECT_EQ(r.setPosition(10), nullptr);
  EXPECT_EQ(takeMessage(r.setPosition(11)), "Positioning beyond memory resource end (newpos 11, size 10).");
  EXPECT_EQ(takeMessage(r.setPosition(-1)), "Positioning beyond memory resource end (newpos -1, size 10).");
  EXPECT_EQ(positionOf(r), 10);

  ASSERT_EQ(r.setPosition(3), nullptr);
  EXPECT_EQ(r.getMemoryPtr(), data + 3);
  EXPECT_EQ(takeMessage(r.skip(8)), "Premature end of memory resource while skipping (pos 3, count 8, size 10).");
  ASSERT_EQ(r.skip(7), nullptr);
  int64_t size = 0;
  EXPECT_EQ(r.getSize(&size), nullptr);
  EXPECT_EQ(size, 10);

  CMemoryReader plain(data, 10);
  EXPECT_EQ(plain.getMemoryPtr(), nullptr);
}

// Counts that would overflow or go backwards never move the reader.
TEST(CMemoryReaderTest, NegativeAndOverflowingCounts) {
  const uint8_t data[10] = {};
  CMemoryReader r(data, 10);
  ASSERT_EQ(r.setPosition(5), nullptr);
  uint8_t buf[16];
  EXPECT_EQ(takeMessage(r.read(buf, INT32_MAX)),
            "Premature end of memory resource while reading (pos 5, count 2147483647, size 10).");
  EXPECT_EQ(takeMessage(r.read(buf, -1)),
            "Premature end of memory resource while reading (pos 5, count -1, size 10).");
  EXPECT_EQ(takeMessage(r.skip(INT32_MAX)),
            "Premature end of memory resource while skipping (pos 5, count 2147483647, size 10).");
  EXPECT_EQ(takeMessage(r.skip(-5)),
            "Premature end of memory resource while skipping (pos 5, count -5, size 10).");
  int32_t n = INT32_MAX;
  ASSERT_EQ(r.readAvail(buf, &n), nullptr);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(takeMessage(r.setPosition(int64_t(1) << 40)),
            "Positioning beyond memory resource end (newpos 1099511627776, size 10).");

  CMemoryReader empty(nullptr, -4);
  int64_t size = -1;
  EXPECT_EQ(empty.getSize(&size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(empty.read(buf, 0), nullptr);
}

// --- int forms of position and size

namespace {

class CFakePos : public CPosStream {
public:
  CError* getPosition(int64_t* p) noexcept override {
    *p = value;
    return fail ? ORV_ERROR(nullptr, emptyString, "@orvstr_CTest_pos_Fail No position.") : nullptr;
  }
  CError* setPosition(int64_t p) noexcept override {
    value = p;
    return nullptr;
  }
  CError* getSize(int64_t* s) noexcept override { return getPosition(s); }

  int64_t value = 0;
  bool fail = false;
};

} // namespace

TEST(CPosStreamTest, IntFormsRefuseValuesOutsideInt) {
  struct Case {
    int64_t value;
    bool ok;
  };
  for (const Case& c : {Case{0, true}, Case{INT32_MAX, true}, Case{int64_t(INT32_MAX) + 1, false},
                        Case{-1, false}, Case{INT64_MAX, false}}) {
    SCOPED_TRACE(c.value);
    CFakePos s;
    s.value = c.value;
    int32_t pos = -7, size = -7;
    CError* e1 = s.getPositionInt(&pos);
    CError* e2 = s.getSizeInt(&size);
    if (c.ok) {
      EXPECT_EQ(e1, nullptr);
      EXPECT_EQ(e2, nullptr);
      EXPECT_EQ(pos, c.value);
      EXPECT_EQ(size, c.value);
    } else {
      EXPECT_EQ(takeMessage(e1), "The size of the stream is above allowed 2 GB.");
      EXPECT_EQ(takeMessage(e2), "The size of the stream is above allowed 2 GB.");
      EXPECT_EQ(pos, -7);
      EXPECT_EQ(size, -7);
    }
  }
  CFakePos failing;
  failing.fail = true;
  int32_t v = 0;
  CError* err = failing.getSizeInt(&v);
  EXPECT_THAT(errorLines(err), ElementsAre("No position.", HasSubstr("CInputStreamTest"),
                                           HasSubstr("Sources/Core/CPosStream(")));
  CError::release(err);
}
