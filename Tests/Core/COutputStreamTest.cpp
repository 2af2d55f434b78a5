#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/StreamTestStreams.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

CString wide(std::vector<uint32_t> codes) {
  codes.push_back(0);
  CString s;
  s.setWide(codes.data());
  return s;
}

} // namespace

TEST(COutputStreamTest, WriteStringEncodesUTF8) {
  struct Case {
    const char* name;
    CString text;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"empty", CString(""), {0, 0, 0, 0}},
      {"8-bit e acute", CString("\xE9"), {2, 0, 0, 0, 0xC3, 0xA9}},
      {"8-bit mix", CString("a\x7F\x80\xFF"), {6, 0, 0, 0, 'a', 0x7F, 0xC2, 0x80, 0xC3, 0xBF}},
      {"emoji", wide({0x1F600}), {4, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80}},
      {"lone surrogate dropped", wide({'A', 0xD800, 'B', 0xDFFF}), {2, 0, 0, 0, 'A', 'B'}},
      {"above U+10FFFF dropped", wide({0x110000, 'x'}), {1, 0, 0, 0, 'x'}},
      {"boundaries", wide({0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}),
       {16, 0, 0, 0, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingOutput out;
    ASSERT_EQ(out.writeString(c.text), nullptr);
    EXPECT_EQ(out.all(), c.expected);
    EXPECT_EQ(out.writes[0].size(), 4u);
  }
}

// The 512-byte chunk goes out whenever the next character does not fit.
TEST(COutputStreamTest, UTF8WritersChunkAt512Bytes) {
  struct Case {
    const char* name;
    std::string narrow; // used when codes is empty
    std::vector<uint32_t> codes;
    bool withNul;
    std::vector<size_t> sizes;
  };
  std::vector<uint32_t> wide509(509, 'w');
  wide509.push_back(0xE9);
  std::vector<uint32_t> wide508(508, 'w');
  wide508.push_back(0x1F600);
  const std::vector<Case> cases = {
      {"600 ascii", std::string(600, 'a'), {}, false, {512, 88}},
      {"512 ascii and NUL", std::string(512, 'a'), {}, true, {512, 1}},
      {"511 ascii and a 2-byte char", std::string(511, 'a') + "\xE9", {}, false, {511, 2}},
      {"510 ascii and a 2-byte char", std::string(510, 'a') + "\xE9", {}, false, {512}},
      {"only NUL", "", {}, true, {1}},
      {"nothing", "", {}, false, {}},
      {"wide: 3 bytes free is too few", "", wide509, false, {509, 2}},
      {"wide: 4 bytes free take the emoji", "", wide508, true, {512, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingOutput out;
    if (c.codes.empty()) {
      ASSERT_EQ(out.writeNarrowUTF8(c.narrow.c_str(), c.withNul), nullptr);
    } else {
      std::vector<uint32_t> codes = c.codes;
      codes.push_back(0);
      ASSERT_EQ(out.writeWideUTF8(codes.data(), c.withNul), nullptr);
    }
    EXPECT_EQ(out.sizes(), c.sizes);
    if (c.withNul) {
      EXPECT_EQ(out.all().back(), 0);
    }
  }
}

TEST(COutputStreamTest, WriteErrorsGainLocationLines) {
  const std::string text(600, 'a');
  CRecordingOutput a;
  a.failAt = 2;
  CError* err = a.writeNarrowUTF8(text.c_str(), false);
  EXPECT_THAT(errorLines(err), ElementsAre("Target write failed.", HasSubstr("StreamTestStreams"),
                                           HasSubstr("Sources/Core/COutputStream(")));
  CError::release(err);

  // writeString: the length, then the buffered text through the buffer's copy.
  CRecordingOutput b;
  b.failAt = 1;
  err = b.writeString(CString("abc"));
  EXPECT_EQ(err->lineCount(), 3);
  CError::release(err);
  CRecordingOutput c;
  c.failAt = 2;
  err = c.writeString(CString("abc"));
  EXPECT_THAT(errorLines(err), ElementsAre("Target write failed.", HasSubstr("StreamTestStreams"),
                                           HasSubstr("Sources/Core/CWriteSeqBuffer("),
                                           HasSubstr("Sources/Core/COutputStream(")));
  CError::release(err);
}

TEST(COutputStreamTest, BlobsWriteLengthThenBytes) {
  CRecordingOutput out;
  CByteArray empty;
  ASSERT_EQ(out.writeBlob(empty), nullptr);
  EXPECT_EQ(out.sizes(), (std::vector<size_t>{4, 0}));
  EXPECT_EQ(out.all(), (Bytes{0, 0, 0, 0}));

  CRecordingOutput failing;
  failing.failAt = 2;
  CByteArray some;
  some.assign("xyz", 3);
  CError* err = failing.writeBlob(some);
  EXPECT_EQ(err->lineCount(), 3);
  CError::release(err);
}

// Strings and blobs written by the output side read back unchanged.
TEST(COutputStreamTest, RoundTripThroughMemory) {
  std::vector<CString> strings = {CString(""), CString("plain"), CString("caf\xE9"), wide({0x1F600, 'x', 0x4E2D}),
                                  CString(std::string(61440, 'z').c_str())};
  CWriteSeqBuffer buf;
  for (const CString& s : strings)
    ASSERT_EQ(buf.writeString(s), nullptr);
  CByteArray blob;
  blob.setLength(3000);
  for (int32_t i = 0; i < 3000; ++i)
    blob[i] = uint8_t(i);
  ASSERT_EQ(buf.writeBlob(blob), nullptr);
  const double d = -2.5;
  ASSERT_EQ(buf.write(&d, 8), nullptr);

  CByteArray all;
  buf.getData(all);
  CMemoryReader r(all.data(), all.length());
  for (const CString& s : strings) {
    CString got;
    ASSERT_EQ(r.readString(got), nullptr);
    EXPECT_TRUE(got == s);
    EXPECT_EQ(got.isWide(), s.isWide());
  }
  CByteArray gotBlob;
  ASSERT_EQ(r.readBlob(gotBlob), nullptr);
  EXPECT_TRUE(gotBlob == blob);
  double gotD = 0;
  ASSERT_EQ(r.read(&gotD, 8), nullptr);
  EXPECT_EQ(gotD, d);
  int64_t pos = 0;
  ASSERT_EQ(r.getPosition(&pos), nullptr);
  EXPECT_EQ(pos, all.length());
}
