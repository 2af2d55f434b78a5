#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CInputZipStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputZipStream.h"
#include "Core/StreamTestStreams.h"
#include "Support/CLogCapture.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Text-like bytes that compress well but not to nothing.
Bytes wordy(size_t n) {
  static const char* const words[] = {"echo ", "delay ", "feedback ", "tap ", "ping-pong ", "mix "};
  Bytes b;
  for (uint32_t i = 0; b.size() < n; i = i * 7 + 3)
    for (const char* p = words[i % 6]; *p && b.size() < n; ++p)
      b.push_back(uint8_t(*p));
  return b;
}

Bytes zlibCompress(const Bytes& in, int level) {
  uLongf n = compressBound(uLong(in.size()));
  Bytes out(n);
  EXPECT_EQ(compress2(out.data(), &n, in.data(), uLong(in.size()), level), Z_OK);
  out.resize(n);
  return out;
}

Bytes deflateWith(COutputZipStream& zip, CRecordingOutput& target, const Bytes& in, size_t piece) {
  for (size_t at = 0; at < in.size(); at += piece) {
    const size_t n = std::min(piece, in.size() - at);
    EXPECT_EQ(zip.write(in.data() + at, int32_t(n)), nullptr);
  }
  EXPECT_EQ(zip.close(), nullptr);
  return target.all();
}

Bytes zlibUncompress(const Bytes& in, size_t n) {
  Bytes out(n + 1);
  uLongf got = uLongf(out.size());
  EXPECT_EQ(uncompress(out.data(), &got, in.data(), uLong(in.size())), Z_OK);
  out.resize(got);
  return out;
}

// Inflates everything expected, then checks the end of the stream.
CError* inflateFrom(CInputStream& source, Bytes& out, size_t n, size_t piece) {
  CInputZipStream zip;
  if (CError* err = zip.open(source))
    return err;
  out.assign(n, 0);
  for (size_t at = 0; at < n; at += piece)
    if (CError* err = zip.read(out.data() + at, int32_t(std::min(piece, n - at))))
      return err;
  if (CError* err = zip.readEnd())
    return err;
  return zip.close();
}

// Shows the stream record's memory callbacks.
class CProbeInput : public CInputZipStream {
public:
  bool usesPool() const {
    return zstream.zalloc == &COrvMemAllocator::zlibAlloc && zstream.zfree == &COrvMemAllocator::zlibFree;
  }
};

class CProbeOutput : public COutputZipStream {
public:
  bool usesPool() const {
    return zstream.zalloc == &COrvMemAllocator::zlibAlloc && zstream.zfree == &COrvMemAllocator::zlibFree;
  }
};

} // namespace

TEST(CZipStreamTest, ZlibMemoryComesFromThePool) {
  const Bytes packed = zlibCompress(wordy(100), 5);
  CChunkedInput source(packed, 1000);
  CProbeInput in;
  ASSERT_EQ(in.open(source), nullptr);
  EXPECT_TRUE(in.usesPool());
  CRecordingOutput target;
  CProbeOutput out;
  ASSERT_EQ(out.open(target, 5), nullptr);
  EXPECT_TRUE(out.usesPool());
}

TEST(CZipStreamTest, EmptyStreamAtLevelFive) {
  CRecordingOutput target;
  COutputZipStream zip;
  ASSERT_EQ(zip.open(target, 5), nullptr);
  EXPECT_TRUE(zip.isOpen());
  EXPECT_THAT(deflateWith(zip, target, {}, 1), ElementsAre(0x78, 0x5E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01));
  EXPECT_FALSE(zip.isOpen());
  EXPECT_EQ(zip.close(), nullptr); // closing again is harmless
}

// Whatever the level and however the data is cut into writes, zlib itself
// inflates the result; the target sees full buffers and then the rest.
TEST(CZipStreamTest, DeflatesForZlib) {
  const Bytes random = pseudoRandom(100000, 7);
  const Bytes text = wordy(250000);
  struct Case {
    const Bytes* data;
    int level;
    size_t piece;
  };
  for (const Case& c : {Case{&random, 5, 100000}, Case{&random, 0, 777}, Case{&text, 5, 1},
                        Case{&text, 9, 40000}, Case{&text, -1, 32768}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " piece " << c.piece);
    CRecordingOutput target;
    COutputZipStream zip;
    ASSERT_EQ(zip.open(target, c.level), nullptr);
    const Bytes packed = deflateWith(zip, target, *c.data, c.piece);
    EXPECT_EQ(zlibUncompress(packed, c.data->size()), *c.data);
    const std::vector<size_t> sizes = target.sizes();
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
      EXPECT_EQ(sizes[i], size_t(COutputZipStream::kBufferBytes));
    EXPECT_LE(sizes.back(), size_t(COutputZipStream::kBufferBytes));
  }
}

TEST(CZipStreamTest, InflatesAnyLevelFromAnySource) {
  const Bytes text = wordy(120000);
  const Bytes random = pseudoRandom(70000, 3);
  struct Case {
    const Bytes* data;
    int level;
    int32_t chunk; // bytes the source hands out per readAvail
    size_t piece;  // bytes asked per read
  };
  for (const Case& c : {Case{&text, 6, 1 << 20, 120000}, Case{&text, 1, 1, 4096}, Case{&random, 0, 100, 1},
                        Case{&random, 9, 32767, 33000}, Case{&text, 5, 3, 65536}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " chunk " << c.chunk << " piece " << c.piece);
    CChunkedInput source(zlibCompress(*c.data, c.level), c.chunk);
    Bytes out;
    ASSERT_EQ(inflateFrom(source, out, c.data->size(), c.piece), nullptr);
    EXPECT_EQ(out, *c.data);
    EXPECT_EQ(source.offset, source.bytes.size());
  }
}

TEST(CZipStreamTest, ClosedStreamsRefuseData) {
  CInputZipStream in;
  uint8_t b[4];
  EXPECT_EQ(takeMessage(in.read(b, 4)), "Input stream not specified.");
  EXPECT_EQ(takeMessage(in.readEnd()), "Input stream not specified.");
  EXPECT_EQ(in.close(), nullptr);

  COutputZipStream out;
  EXPECT_EQ(takeMessage(out.write(b, 4)), "Output stream not specified.");
  EXPECT_EQ(out.close(), nullptr);

  CRecordingOutput target;
  EXPECT_EQ(takeMessage(out.open(target, 42)), "zlib deflateInit error -2 ().");
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(takeMessage(out.write(b, 4)), "Output stream not specified.");
  EXPECT_TRUE(target.writes.empty());
}

// Faults of the compressed bytes, each found before or at the stream's end.
TEST(CZipStreamTest, DamagedStreamsFail) {
  const Bytes data = wordy(5000);
  const Bytes good = zlibCompress(data, 5);
  auto flipped = [&](size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  struct Case {
    const char* name;
    Bytes stream;
    size_t expected; // bytes asked before readEnd
    const char* message;
  };
  const std::vector<Case> cases = {
      {"cut in the data", Bytes(good.begin(), good.begin() + long(good.size() / 2)), data.size(),
       "Premature end of file."},
      {"trailer missing", Bytes(good.begin(), good.end() - 4), data.size(), "Premature end of file."},
      {"trailer cut", Bytes(good.begin(), good.end() - 1), data.size(), "Premature end of file."},
      {"trailer damaged", flipped(good.size() - 1), data.size(), "zlib inflate error -3 (incorrect data check)."},
      {"header damaged", flipped(1), data.size(), "zlib inflate error -3 (incorrect header check)."},
      {"empty source", {}, data.size(), "Premature end of file."},
      {"ends before the count", good, data.size() + 1, "Premature end of file."},
      {"more than expected", good, data.size() - 1, "zlib stream holds more data than expected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CChunkedInput source(c.stream, 1000);
    Bytes out;
    CError* err = inflateFrom(source, out, c.expected, 4096);
    ASSERT_NE(err, nullptr);
    EXPECT_THAT(errorLines(err), ElementsAre(c.message, HasSubstr("Sources/Core/CInputZipStream(")));
    CError::release(err);
  }

  // Damaged deflate data: zlib's own code and text.
  Bytes bad = good;
  bad[2] = 0xFF; // block type 3 does not exist
  CChunkedInput source(bad, 1000);
  Bytes out;
  EXPECT_EQ(takeMessage(inflateFrom(source, out, data.size(), 4096)),
            "zlib inflate error -3 (invalid block type).");
}

TEST(CZipStreamTest, SourceErrorsArePassedOn) {
  const Bytes good = zlibCompress(pseudoRandom(3000, 1), 5);
  for (int failAt : {1, 2}) {
    SCOPED_TRACE(failAt);
    CChunkedInput source(good, 1000);
    source.failAt = failAt;
    Bytes out;
    CError* err = inflateFrom(source, out, 3000, 3000);
    const std::vector<std::string> lines = errorLines(err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Source failed.");
    EXPECT_THAT(lines.back(), HasSubstr("Sources/Core/CInputZipStream("));
    CError::release(err);
  }
}

// After a failed write nothing more reaches the target, and closing (also by
// the destructor) has nothing to do.
TEST(CZipStreamTest, TargetErrorsAbandonTheStream) {
  const Bytes random = pseudoRandom(200000, 9);
  CLogCapture log;
  {
    CRecordingOutput target;
    target.failAt = 2;
    COutputZipStream zip;
    ASSERT_EQ(zip.open(target, 5), nullptr);
    CError* err = zip.write(random.data(), int32_t(random.size()));
    EXPECT_THAT(errorLines(err), ElementsAre("Target write failed.", HasSubstr("StreamTestStreams("),
                                             HasSubstr("Sources/Core/COutputZipStream(")));
    CError::release(err);
    EXPECT_FALSE(zip.isOpen());
    EXPECT_EQ(zip.close(), nullptr);
    EXPECT_EQ(target.calls, 2);
  }
  {
    // Failing while the stream is finished: the error comes from close.
    CRecordingOutput target;
    target.failAt = 1;
    COutputZipStream zip;
    ASSERT_EQ(zip.open(target, 5), nullptr);
    ASSERT_EQ(zip.write(random.data(), 1000), nullptr);
    EXPECT_EQ(takeMessage(zip.close()), "Target write failed.");
    EXPECT_EQ(zip.close(), nullptr);
  }
  {
    // The destructor finishes an open stream; its error goes to the log.
    CRecordingOutput target;
    target.failAt = 1;
    {
      COutputZipStream zip;
      ASSERT_EQ(zip.open(target, 5), nullptr);
    }
    EXPECT_EQ(target.calls, 1);
  }
  EXPECT_TRUE(log.contains("Target write failed."));
}

// Opening again finishes the previous use first.
TEST(CZipStreamTest, ReopenStartsAFreshStream) {
  CRecordingOutput first, second;
  COutputZipStream zip;
  ASSERT_EQ(zip.open(first, 5), nullptr);
  const Bytes a = wordy(1000);
  ASSERT_EQ(zip.write(a.data(), int32_t(a.size())), nullptr);
  ASSERT_EQ(zip.open(second, 5), nullptr);
  EXPECT_EQ(zlibUncompress(first.all(), a.size()), a);
  EXPECT_THAT(deflateWith(zip, second, {}, 1), ElementsAre(0x78, 0x5E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01));

  const Bytes b = pseudoRandom(500, 2);
  CChunkedInput s1(zlibCompress(a, 6), 64), s2(zlibCompress(b, 6), 64);
  CInputZipStream in;
  ASSERT_EQ(in.open(s1), nullptr);
  Bytes got(10);
  ASSERT_EQ(in.read(got.data(), 10), nullptr);
  ASSERT_EQ(in.open(s2), nullptr);
  got.assign(b.size(), 0);
  ASSERT_EQ(in.read(got.data(), int32_t(got.size())), nullptr);
  EXPECT_EQ(got, b);
  EXPECT_EQ(in.readEnd(), nullptr);
}
