#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/QrazCodec.h"
#include "Core/StreamTestStreams.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

constexpr uint32_t fourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

// Runs and repeats with some noise: compresses, but needs real matches.
Bytes patterned(size_t n) {
  Bytes b(n);
  uint32_t seed = 5;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    b[i] = (seed >> 28) == 0 ? uint8_t(seed >> 20) : uint8_t((i / 7) % 13 + 'a');
  }
  return b;
}

CByteArray toArray(const Bytes& b) {
  CByteArray a;
  a.assign(b.data(), int32_t(b.size()));
  return a;
}

Bytes toBytes(const CByteArray& a) {
  return Bytes(a.data(), a.data() + a.length());
}

Bytes zlibBlock(const Bytes& content, uint32_t id) {
  CWriteSeqBuffer buf;
  EXPECT_EQ(buf.writeCompressedData(toArray(content), id), nullptr);
  CByteArray all;
  buf.getData(all);
  return toBytes(all);
}

Bytes qrazBlock(const Bytes& content, uint32_t id) {
  CWriteSeqBuffer buf;
  EXPECT_EQ(buf.writeCompressedDataQRAZ(toArray(content), id), nullptr);
  CByteArray all;
  buf.getData(all);
  return toBytes(all);
}

void putU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A zlib block head of id and size n with a valid checksum, then stream.
Bytes zlibHead(uint32_t id, uint32_t n, const Bytes& stream) {
  Bytes b(12);
  putU32(b, 0, id);
  putU32(b, 4, n);
  putU32(b, 8, uint32_t(adler32(adler32(0, Z_NULL, 0), b.data() + 4, 4)));
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

Bytes qrazHead(uint32_t id, uint32_t n, uint32_t c, const Bytes& stream) {
  Bytes b(16);
  qrazWriteHead(b.data(), id, n, c);
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

int64_t positionOf(CMemoryReader& r) {
  int64_t p = -1;
  EXPECT_EQ(r.getPosition(&p), nullptr);
  return p;
}

enum class Reader { memory, fixed, chunked };

// Reads one block from a reader of the given kind; out starts as "keep".
struct BlockRead {
  CError* err = nullptr;
  CByteArray out;
  int64_t consumed = -1; // memory readers only
};

BlockRead readBlock(const Bytes& block, uint32_t id, bool qraz, Reader kind, int32_t chunk = 1) {
  BlockRead r;
  r.out.assign("keep", 4);
  if (kind == Reader::chunked) {
    CChunkedInput in(block, chunk);
    r.err = qraz ? in.readCompressedDataQRAZ(r.out, id) : in.readCompressedData(r.out, id);
    r.consumed = int64_t(in.offset);
    return r;
  }
  CMemoryReader plain(block.data(), int32_t(block.size()));
  CMemoryReaderStatic fixed(block.data(), int32_t(block.size()));
  CMemoryReader& in = kind == Reader::memory ? plain : fixed;
  r.err = qraz ? in.readCompressedDataQRAZ(r.out, id) : in.readCompressedData(r.out, id);
  r.consumed = positionOf(in);
  return r;
}

const char* kindName(Reader k) {
  return k == Reader::memory ? "memory" : k == Reader::fixed ? "static" : "chunked";
}

} // namespace

// --- zlib blocks

TEST(CompressedBlockTest, EmptyZlibBlockBytes) {
  const Bytes block = zlibBlock({}, fourCC("dstr"));
  EXPECT_THAT(block, ElementsAre(0x64, 0x73, 0x74, 0x72, 0, 0, 0, 0, 0x01, 0x00, 0x04, 0x00, 0x78, 0x5E, 0x03,
                                 0x00, 0x00, 0x00, 0x00, 0x01));
  BlockRead r = readBlock(block, fourCC("dstr"), false, Reader::memory);
  ASSERT_EQ(r.err, nullptr);
  EXPECT_EQ(r.out.length(), 0);
  EXPECT_EQ(r.consumed, 20);
}

// A string item of four letters: N = 8 and the checksum 0x00240009.
TEST(CompressedBlockTest, ZlibHeadOfAStringItem) {
  CWriteSeqBuffer item;
  ASSERT_EQ(item.writeString("Dark"), nullptr);
  CByteArray content;
  item.getData(content);
  const Bytes block = zlibBlock(toBytes(content), fourCC("dstr"));
  EXPECT_THAT(Bytes(block.begin() + 4, block.begin() + 14),
              ElementsAre(0x08, 0, 0, 0, 0x09, 0x00, 0x24, 0x00, 0x78, 0x5E));
  BlockRead r = readBlock(block, fourCC("dstr"), false, Reader::chunked, 1);
  ASSERT_EQ(r.err, nullptr);
  EXPECT_EQ(toBytes(r.out), toBytes(content));
}

// Sizes around the inline buffer and the 32 KiB pieces, from memory and from
// a source that hands out one byte (or a few) per read.
TEST(CompressedBlockTest, ZlibRoundTrips) {
  for (size_t n : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(1000), size_t(32767), size_t(32768),
                   size_t(32769), size_t(100000)}) {
    for (const Bytes& content : {pseudoRandom(n, uint32_t(n)), patterned(n)}) {
      const Bytes block = zlibBlock(content, fourCC("adat"));
      for (Reader kind : {Reader::memory, Reader::fixed, Reader::chunked}) {
        SCOPED_TRACE(testing::Message() << n << " " << kindName(kind));
        BlockRead r = readBlock(block, fourCC("adat"), false, kind, n > 40000 ? 7 : 1);
        ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
        EXPECT_EQ(toBytes(r.out), content);
      }
    }
  }
}

// From a stream of unknown length a large block grows with the data.
TEST(CompressedBlockTest, LargeZlibBlockFromAStreamWithoutLength) {
  const Bytes content = patterned(3 << 20);
  BlockRead r = readBlock(zlibBlock(content, fourCC("abnk")), fourCC("abnk"), false, Reader::chunked, 50000);
  ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
  EXPECT_EQ(toBytes(r.out), content);
}

// Streams of other levels (a level-6 stream starts 78 9C) read the same.
TEST(CompressedBlockTest, ZlibBlocksOfAnyLevel) {
  const Bytes content = patterned(5000);
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    uLongf n = compressBound(uLong(content.size()));
    Bytes stream(n);
    ASSERT_EQ(compress2(stream.data(), &n, content.data(), uLong(content.size()), level), Z_OK);
    stream.resize(n);
    BlockRead r = readBlock(zlibHead(fourCC("alst"), uint32_t(content.size()), stream), fourCC("alst"), false,
                            Reader::memory);
    ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
    EXPECT_EQ(toBytes(r.out), content);
  }
}

TEST(CompressedBlockTest, ZlibWrongId) {
  BlockRead r = readBlock(zlibBlock({1, 2, 3}, fourCC("aprs")), fourCC("abnk"), false, Reader::memory);
  EXPECT_THAT(errorLines(r.err),
              ElementsAre("Invalid ID encountered when reading compressed data (expected 1802396257, read "
                          "1936879713).",
                          HasSubstr("Sources/Core/CInputStream(")));
  CError::release(r.err);
  EXPECT_EQ(r.consumed, 4);
  EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
}

// Bad heads are refused before anything is inflated or allocated; out keeps
// what it held.
TEST(CompressedBlockTest, ZlibHeadFaults) {
  const Bytes good = zlibBlock(patterned(3000), fourCC("adat"));
  struct Case {
    const char* name;
    Bytes block;
    std::string message;
  };
  std::vector<Case> cases;
  for (int bit : {0, 7, 13, 31}) {
    Bytes b = good;
    b[4 + size_t(bit / 8)] ^= uint8_t(1 << (bit % 8));
    const int32_t computed = int32_t(adler32(adler32(0, Z_NULL, 0), b.data() + 4, 4));
    cases.push_back({"size bit flipped", b,
                     "Invalid CRC encountered when reading compressed data (expected " +
                         std::to_string(int32_t(adler32(adler32(0, Z_NULL, 0), good.data() + 4, 4))) + ", read " +
                         std::to_string(computed) + ")."});
  }
  const Bytes tail(good.begin() + 12, good.end());
  cases.push_back({"2^31", zlibHead(fourCC("adat"), 0x80000000u, tail),
                   "Uncompressed size 2147483648 too large when reading compressed data."});
  cases.push_back({"2^32 - 1", zlibHead(fourCC("adat"), 0xFFFFFFFFu, tail),
                   "Uncompressed size 4294967295 too large when reading compressed data."});
  cases.push_back({"beyond what the bytes left can hold",
                   zlibHead(fourCC("adat"), uint32_t(1032 * tail.size() + 1), tail),
                   "Uncompressed size " + std::to_string(1032 * tail.size() + 1) + " cannot come from the " +
                       std::to_string(tail.size()) + " bytes left in the stream."});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockRead r = readBlock(c.block, fourCC("adat"), false, Reader::memory);
    EXPECT_THAT(errorLines(r.err), ElementsAre(c.message, HasSubstr("Sources/Core/CInputStream(")));
    CError::release(r.err);
    EXPECT_EQ(r.consumed, 12);
    EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
  }
}

// Faults inside the zlib stream, also the ones only its end reveals.
TEST(CompressedBlockTest, ZlibStreamFaults) {
  const Bytes content = patterned(40000);
  const Bytes good = zlibBlock(content, fourCC("adat"));
  const Bytes stream(good.begin() + 12, good.end());
  auto damaged = [&](size_t at) {
    Bytes b = good;
    b[at] ^= 0x10;
    return b;
  };
  struct Case {
    const char* name;
    Bytes block;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"cut in half", Bytes(good.begin(), good.begin() + long(good.size() / 2)), "Premature end of file."},
      {"cut before the trailer", Bytes(good.begin(), good.end() - 4), "Premature end of file."},
      {"trailer damaged", damaged(good.size() - 2), "zlib inflate error -3 (incorrect data check)."},
      {"size says more", zlibHead(fourCC("adat"), uint32_t(content.size() + 1), stream), "Premature end of file."},
      {"size says less", zlibHead(fourCC("adat"), uint32_t(content.size() - 1), stream),
       "zlib stream holds more data than expected."},
  };
  for (const Case& c : cases) {
    for (Reader kind : {Reader::memory, Reader::chunked}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << kindName(kind));
      BlockRead r = readBlock(c.block, fourCC("adat"), false, kind, 1000);
      const std::vector<std::string> lines = errorLines(r.err);
      CError::release(r.err);
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0], c.message);
      EXPECT_THAT(lines[1], HasSubstr("Sources/Core/CInputZipStream("));
      EXPECT_THAT(lines[2], HasSubstr("Sources/Core/CInputStream("));
      EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
    }
  }

  // Damaged deflate data gives zlib's code and text.
  BlockRead r = readBlock(damaged(14), fourCC("adat"), false, Reader::memory);
  const std::string message = takeMessage(r.err);
  EXPECT_THAT(message, HasSubstr("zlib inflate error -3 ("));
}

// A damaged size field of a huge block is never allocated: from a stream of
// unknown length it only fails when the data runs out.
TEST(CompressedBlockTest, HugeZlibSizeFromAStreamWithoutLength) {
  const Bytes good = zlibBlock(patterned(2000), fourCC("adat"));
  const Bytes block = zlibHead(fourCC("adat"), 0x7FFFFFFFu, Bytes(good.begin() + 12, good.end()));
  BlockRead r = readBlock(block, fourCC("adat"), false, Reader::chunked, 4096);
  EXPECT_EQ(takeMessage(r.err), "Premature end of file.");
}

TEST(CompressedBlockTest, ZlibWriteErrors) {
  const CByteArray content = toArray(pseudoRandom(70000, 4));
  // Calls: id, size, checksum, then the zlib stream in 32 KiB pieces.
  for (int failAt = 1; failAt <= 6; ++failAt) {
    SCOPED_TRACE(failAt);
    CRecordingOutput target;
    target.failAt = failAt;
    const std::vector<std::string> lines = errorLines(target.writeCompressedData(content, fourCC("adat")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Target write failed.");
    EXPECT_THAT(lines.back(), HasSubstr("Sources/Core/COutputStream("));
    if (failAt > 3) {
      EXPECT_THAT(lines[lines.size() - 2], HasSubstr("Sources/Core/COutputZipStream("));
    }
    EXPECT_EQ(target.calls, failAt); // nothing is written after the failure
  }
  // With no failure the stream takes two 32 KiB pieces and the rest.
  CRecordingOutput target;
  ASSERT_EQ(target.writeCompressedData(content, fourCC("adat")), nullptr);
  EXPECT_EQ(target.calls, 6);
}

// --- QRAZ blocks

TEST(CompressedBlockTest, QrazBlockBytes) {
  struct Case {
    const char* name;
    Bytes content;
    Bytes expected;
  };
  Bytes sixteen(16);
  for (size_t i = 0; i < 16; ++i)
    sixteen[i] = uint8_t('a' + i);
  Bytes sixteenBlock = {7, 0, 0, 0, 16, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0x35, 0x00, 0x00};
  qrazWriteHead(sixteenBlock.data(), 7, 16, 19);
  sixteenBlock.insert(sixteenBlock.end(), sixteen.begin(), sixteen.end());
  const std::vector<Case> cases = {
      {"empty", {}, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x08, 0x00}},
      {"ABC",
       {0x41, 0x42, 0x43},
       {7, 0, 0, 0, 3, 0, 0, 0, 11, 0, 0, 0, 0x0F, 0x00, 0x4C, 0x00, 0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0,
        0}},
      {"sixteen", sixteen, sixteenBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes block = qrazBlock(c.content, 7);
    EXPECT_EQ(block, c.expected);
    for (Reader kind : {Reader::memory, Reader::fixed, Reader::chunked}) {
      BlockRead r = readBlock(block, 7, true, kind);
      ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
      EXPECT_EQ(toBytes(r.out), c.content);
      EXPECT_EQ(r.consumed, int64_t(block.size()));
    }
  }
}

// The best ratios each format reaches pass the size checks.
TEST(CompressedBlockTest, HighlyCompressedBlocksPassTheSizeChecks) {
  const Bytes zeros(4 << 20, 0);
  for (bool qraz : {false, true}) {
    const Bytes block = qraz ? qrazBlock(zeros, 0) : zlibBlock(zeros, 0);
    SCOPED_TRACE(testing::Message() << "zeros, " << (qraz ? "QRAZ " : "zlib ") << block.size() << " bytes");
    BlockRead r = readBlock(block, 0, qraz, Reader::memory);
    ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
    EXPECT_EQ(toBytes(r.out), zeros);
  }
}

// Through the copy (memory reader), in place (static reader) and without
// position; a block followed by more data leaves the rest unread.
TEST(CompressedBlockTest, QrazRoundTrips) {
  for (size_t n : {size_t(1), size_t(15), size_t(17), size_t(64), size_t(65), size_t(5000), size_t(70000),
                   size_t(300000)}) {
    for (const Bytes& content : {pseudoRandom(n, uint32_t(n)), patterned(n)}) {
      Bytes block = qrazBlock(content, 0);
      const size_t size = block.size();
      block.insert(block.end(), {0xEE, 0xEE});
      for (Reader kind : {Reader::memory, Reader::fixed, Reader::chunked}) {
        SCOPED_TRACE(testing::Message() << n << " " << kindName(kind));
        BlockRead r = readBlock(block, 0, true, kind);
        ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
        EXPECT_EQ(toBytes(r.out), content);
        EXPECT_EQ(r.consumed, int64_t(size));
      }
    }
  }
}

TEST(CompressedBlockTest, QrazWrongId) {
  BlockRead r = readBlock(qrazBlock({1, 2, 3}, 0), 5, true, Reader::fixed);
  EXPECT_THAT(errorLines(r.err),
              ElementsAre("Invalid ID encountered when reading compressed data (expected 5, read 0).",
                          HasSubstr("Sources/Core/CInputStream(")));
  CError::release(r.err);
  EXPECT_EQ(r.consumed, 4);
  EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
}

// Faults of the head and of the sizes, found before anything is decoded.
TEST(CompressedBlockTest, QrazHeadFaults) {
  const Bytes good = qrazBlock(patterned(3000), 0);
  const uint32_t c = uint32_t(good.size() - 16);
  const Bytes stream(good.begin() + 16, good.end());
  Bytes plusOne = good;
  putU32(plusOne, 8, c + 1);
  Bytes rawChanged = good;
  rawChanged[5] ^= 0x01;
  const std::string storedText = std::to_string(int32_t(qrazHeadChecksum(3000, c)));
  struct Case {
    const char* name;
    Bytes block;
    std::string message;
    int64_t consumed;
  };
  const std::vector<Case> cases = {
      {"compressed size plus one", plusOne,
       "Invalid CRC encountered when reading compressed data (expected " + storedText + ", read " +
           std::to_string(int32_t(qrazHeadChecksum(3000, c + 1))) + ").",
       16},
      {"raw size changed", rawChanged,
       "Invalid CRC encountered when reading compressed data (expected " + storedText + ", read " +
           std::to_string(int32_t(qrazHeadChecksum(3000 ^ 0x100, c))) + ").",
       16},
      {"raw size above the cap", qrazHead(0, (256u << 20) + 1, c, stream),
       "Uncompressed size 268435457 too large when reading compressed data.", 16},
      {"raw size 2^32 - 1", qrazHead(0, 0xFFFFFFFFu, c, stream),
       "Uncompressed size 4294967295 too large when reading compressed data.", 16},
      {"compressed size beyond the stream", qrazHead(0, 3000, c + 1, stream),
       "Compressed size " + std::to_string(c + 1) + " exceeds the " + std::to_string(c) +
           " bytes left in the stream.",
       16},
      {"raw size beyond what 19 stream bytes give", qrazHead(0, 100u << 20, 19, Bytes(stream.begin(), stream.begin() + 19)),
       "Uncompressed size 104857600 cannot come from 19 bytes of compressed data.", 35},
      {"raw size beyond what a version-2 stream gives",
       qrazHead(0, 70000, 8, {0x25, 0x03, 0x41, 0x42, 0x43, 0, 0, 0}),
       "Uncompressed size 70000 cannot come from 8 bytes of compressed data.", 24},
      {"compressed size 2^31", qrazHead(0, 3000, 0x80000000u, stream),
       "Invalid uncompressed data (expected 3000 bytes, read -1).", 16},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    BlockRead r = readBlock(cs.block, 0, true, Reader::memory);
    EXPECT_THAT(errorLines(r.err), ElementsAre(cs.message, HasSubstr("Sources/Core/CInputStream(")));
    CError::release(r.err);
    EXPECT_EQ(r.consumed, cs.consumed);
    EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
  }

  // In place, a short stream is the reader's own premature end.
  BlockRead r = readBlock(qrazHead(0, 3000, c + 1, stream), 0, true, Reader::fixed);
  EXPECT_THAT(errorLines(r.err),
              ElementsAre("Premature end of memory resource while skipping (pos 16, count " + std::to_string(c + 1) +
                              ", size " + std::to_string(c + 16) + ").",
                          HasSubstr("Sources/Core/CMemoryReader("), HasSubstr("Sources/Core/CInputStream(")));
  CError::release(r.err);
  EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
}

// Streams that do not decode to exactly N bytes name the decoder's code.
TEST(CompressedBlockTest, QrazDataFaults) {
  // Eight literals (token bits 6-7 carry 3), a match of distance 4 * 1 + 3 = 7,
  // then the 9-byte tail.
  Bytes distance7 = {0x35, 0xC8, 1, 2, 3, 4, 5, 6, 7, 8, 0x51, 0x00, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Bytes pastEnd = {0x35, 0x0F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // A version-2 stream of the stored kind.
  const Bytes v2 = {0x25, 0x03, 0x41, 0x42, 0x43, 0, 0, 0};
  struct Case {
    const char* name;
    uint32_t n;
    Bytes stream;
    int result;
  };
  const std::vector<Case> cases = {
      {"distance 7", 22, distance7, -4},
      {"unknown version", 3, {0x45, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, -6},
      {"nine bytes", 3, {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0}, -2},
      {"literal past the end", 15, pastEnd, -2},
      {"too few bytes", 4, {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, -5},
      {"empty stream for data", 3, {}, -1},
      {"stream for no data", 0, {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, -1},
      {"version 2 read as 4 bytes", 4, v2, -5},
  };
  for (const Case& c : cases) {
    for (Reader kind : {Reader::memory, Reader::fixed, Reader::chunked}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << kindName(kind));
      BlockRead r = readBlock(qrazHead(0, c.n, uint32_t(c.stream.size()), c.stream), 0, true, kind);
      EXPECT_THAT(errorLines(r.err), ElementsAre("Invalid uncompressed data (expected " + std::to_string(c.n) +
                                                     " bytes, read " + std::to_string(c.result) + ").",
                                                 HasSubstr("Sources/Core/CInputStream(")));
      CError::release(r.err);
      EXPECT_EQ(r.consumed, int64_t(16 + c.stream.size()));
      EXPECT_EQ(toBytes(r.out), Bytes({'k', 'e', 'e', 'p'}));
    }
  }

  BlockRead r = readBlock(qrazHead(0, 3, uint32_t(v2.size()), v2), 0, true, Reader::fixed);
  ASSERT_EQ(r.err, nullptr) << takeMessage(r.err);
  EXPECT_EQ(toBytes(r.out), Bytes({0x41, 0x42, 0x43}));
}

TEST(CompressedBlockTest, QrazShortStreamWithoutLength) {
  const Bytes good = qrazBlock(patterned(3000), 0);
  BlockRead r = readBlock(Bytes(good.begin(), good.end() - 1), 0, true, Reader::chunked);
  EXPECT_THAT(errorLines(r.err), ElementsAre("Chunked input ended.", HasSubstr("StreamTestStreams("),
                                             HasSubstr("Sources/Core/CInputStream(")));
  CError::release(r.err);
}

TEST(CompressedBlockTest, QrazWriteErrors) {
  const CByteArray content = toArray(patterned(5000));
  // Calls: id, the two sizes, the checksum, the stream.
  for (int failAt = 1; failAt <= 4; ++failAt) {
    SCOPED_TRACE(failAt);
    CRecordingOutput target;
    target.failAt = failAt;
    EXPECT_THAT(errorLines(target.writeCompressedDataQRAZ(content, 0)),
                ElementsAre("Target write failed.", HasSubstr("StreamTestStreams("),
                            HasSubstr("Sources/Core/COutputStream(")));
    EXPECT_EQ(target.calls, failAt);
  }
  CRecordingOutput target;
  ASSERT_EQ(target.writeCompressedDataQRAZ(content, 0), nullptr);
  const std::vector<size_t> sizes = target.sizes();
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_THAT(std::vector<size_t>(sizes.begin(), sizes.begin() + 3), ElementsAre(4, 8, 4));

  // What the reader would refuse is not written.
  CByteArray huge;
  huge.setLength(CInputStream::kMaxQrazRawSize + 1);
  CRecordingOutput none;
  EXPECT_EQ(takeMessage(none.writeCompressedDataQRAZ(huge, 0)),
            "Data of 268435457 bytes too large for a compressed block.");
  EXPECT_EQ(none.calls, 0);
}
