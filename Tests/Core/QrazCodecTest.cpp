#include "Core/QrazCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/QrazCompressor.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const Bytes& p : parts)
    r.insert(r.end(), p.begin(), p.end());
  return r;
}

Bytes fill(size_t n, uint8_t v) { return Bytes(n, v); }

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes repeat(const Bytes& b, int times) {
  Bytes r;
  for (int i = 0; i < times; ++i)
    r.insert(r.end(), b.begin(), b.end());
  return r;
}

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes r(n);
  for (auto& b : r)
    b = uint8_t(rng());
  return r;
}

Bytes compress(const Bytes& in) {
  std::vector<uint8_t> out(size_t(qrazCompressBound(int64_t(in.size()))));
  const int c = qrazCompress(in.data(), int(in.size()), out.data(), int(out.size()));
  EXPECT_GE(c, 0);
  out.resize(c < 0 ? 0 : size_t(c));
  return out;
}

struct Decoded {
  int result;
  uint32_t progress;
  Bytes out;
};

// Decodes into a buffer of exactly n bytes (so that a write past it is caught).
Decoded decode(int version, const Bytes& stream, uint32_t n) {
  Decoded d{0, 0xFFFFFFFF, Bytes(n, 0xEE)};
  uint8_t* out = n > 0 ? d.out.data() : nullptr;
  // A stream of its exact size on the heap, so that a read past it is caught.
  std::unique_ptr<uint8_t[]> s(new uint8_t[stream.size() + 1]);
  std::memcpy(s.get(), stream.data(), stream.size());
  const int size = int(stream.size());
  d.result = version == 2 ? qrazDecompressV2(s.get(), out, size, n, &d.progress)
                          : qrazDecompress(s.get(), out, size, n, &d.progress);
  return d;
}

// The blocks of a version-3 stream, for checks of the compressor's output.
struct Shape {
  bool ok = false;
  bool endsWithTail = false; // a final literal block of 9 or more bytes ending the stream
  uint32_t minDistance = UINT32_MAX;
  uint32_t maxDistance = 0;
  uint64_t maxOverlap = 0; // longest match beyond its distance
  int matches = 0;
};

Shape shapeOf(const Bytes& s) {
  Shape r;
  auto leb = [&](size_t& pos) {
    uint64_t v = 0;
    for (int i = 0; pos < s.size(); ++i) {
      uint8_t b = s[pos++];
      v |= uint64_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80))
        break;
    }
    return v;
  };
  if (s.size() < 10 || s[0] != 0x35)
    return r;
  size_t pos = 1;
  uint32_t carry = 0, bits = 0;
  bool lastLiteral = false;
  uint64_t lastCount = 0;
  while (pos < s.size() - 9) {
    uint8_t t = s[pos++];
    int k = (t >> 4) & 3;
    if (k == 0) {
      carry += uint32_t(t >> 6) << bits;
      bits += 2;
      lastCount = (t & 15) ? (t & 15) : 16 + leb(pos);
      pos += lastCount;
      lastLiteral = true;
      continue;
    }
    uint32_t b = 0;
    for (int i = 0; i < k; ++i)
      b |= uint32_t(s[pos++]) << (8 * i);
    uint64_t len = (t & 15) ? (t & 15) + 4 : 20 + leb(pos);
    uint32_t f = ((b << 2) + (t >> 6)) & (k == 1 ? 0x3FF : k == 2 ? 0x7FFF : 0x1FFFFF);
    uint32_t d = (f << bits) + carry;
    carry = k == 2 ? b >> 13 : k == 3 ? b >> 19 : 0;
    bits = k == 2 ? 3 : k == 3 ? 5 : 0;
    r.minDistance = std::min(r.minDistance, d);
    r.maxDistance = std::max(r.maxDistance, d);
    if (len > d)
      r.maxOverlap = std::max(r.maxOverlap, len - d);
    ++r.matches;
    lastLiteral = false;
  }
  r.ok = true;
  r.endsWithTail = lastLiteral && pos == s.size() && lastCount >= 9;
  return r;
}

// --- The compressor's exact streams ------------------------------------------

TEST(QrazCodecTest, CompressorWritesTheExactStreams) {
  const Bytes abc = text("ABC");
  const Bytes sixteen = randomBytes(16, 1);
  const Bytes seventeen = randomBytes(17, 2);
  const Bytes z9 = fill(9, 0);
  struct Case {
    const char* name;
    Bytes in;
    Bytes stream;
  } cases[] = {
      {"1 byte", {0x7A}, cat({{0x35, 0x01, 0x7A}, fill(8, 0)})},
      {"ABC", abc, {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}},
      {"8 bytes", text("abcdefgh"), cat({{0x35, 0x08}, text("abcdefgh"), {0}})},
      {"9 bytes", fill(9, 0), cat({{0x35, 0x09}, fill(9, 0)})},
      {"15 bytes", fill(15, 0x55), cat({{0x35, 0x0F}, fill(15, 0x55)})},
      {"16 random bytes", sixteen, cat({{0x35, 0x00, 0x00}, sixteen})},
      {"16 zero bytes", fill(16, 0), cat({{0x35, 0x00, 0x00}, fill(16, 0)})},
      {"17 random bytes", seventeen, cat({{0x35, 0x00, 0x01}, seventeen})},
      {"17 zero bytes", fill(17, 0), cat({{0x35, 0x00, 0x01}, fill(17, 0)})},
      {"100 zero bytes", fill(100, 0),
       cat({{0x35, 0x49}, z9,
            {0x95, 0x00, 0x9E, 0x04, 0x10, 0x09, 0x10, 0x1F, 0x0F, 0x09}, z9})},
      {"abcdefgh x 8", repeat(text("abcdefgh"), 8),
       cat({{0x35, 0x08}, text("abcdefgh"), {0x95, 0x00, 0x1D, 0x04, 0x10, 0x08, 0x01, 0x09},
            text("habcdefgh")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes s = compress(c.in);
    EXPECT_EQ(s, c.stream);
    const Decoded d = decode(3, s, uint32_t(c.in.size()));
    EXPECT_EQ(d.result, int(c.in.size()));
    EXPECT_EQ(d.out, c.in);
  }
}

TEST(QrazCodecTest, EmptyInputIsTheBareHead) {
  uint8_t out[16];
  EXPECT_EQ(qrazCompress(nullptr, 0, out, 16), 0);
  EXPECT_EQ(qrazCompressBound(0), 16);

  uint8_t block[16];
  ASSERT_EQ(qrazWriteBlock(0x64636261, nullptr, 0, block, 16), 16);
  const Bytes expected = {0x61, 0x62, 0x63, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x08, 0x00};
  EXPECT_EQ(Bytes(block, block + 16), expected);

  // It reads back as nothing.
  const QrazBlockHead h = qrazReadHead(block);
  EXPECT_TRUE(h.checksumValid());
  uint32_t progress = 99;
  EXPECT_EQ(qrazDecompressBlockData(block + 16, h.compressedSize, nullptr, h.rawSize, &progress), 0);
}

TEST(QrazCodecTest, BlockHeadLayoutAndChecksum) {
  const Bytes abc = text("ABC");
  uint8_t block[64];
  ASSERT_EQ(qrazWriteBlock(7, abc.data(), 3, block, int(sizeof block)), 27);
  // id, N = 3, C = 11, Adler-32 of the sizes 0x004C000F, then the stream.
  const Bytes expected = {7, 0, 0, 0, 3, 0, 0, 0, 11, 0, 0, 0, 0x0F, 0x00, 0x4C, 0x00,
                          0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(block, block + 27), expected);

  QrazBlockHead h = qrazReadHead(block);
  EXPECT_EQ(h.id, 7u);
  EXPECT_EQ(h.rawSize, 3u);
  EXPECT_EQ(h.compressedSize, 11u);
  EXPECT_TRUE(h.checksumValid());
  EXPECT_EQ(qrazHeadChecksum(0, 0), 0x00080001u);

  // A compressed or raw size off by one fails the checksum.
  for (int delta : {-1, 1}) {
    QrazBlockHead bad = h;
    bad.compressedSize += delta;
    EXPECT_FALSE(bad.checksumValid());
    bad = h;
    bad.rawSize += delta;
    EXPECT_FALSE(bad.checksumValid());
  }
  block[8] ^= 1;
  EXPECT_FALSE(qrazReadHead(block).checksumValid());
}

// --- Version 3 decoding -------------------------------------------------------

// 35 | literal "abcdefgh" | match of 5 | final literal of 9: the match's
// distance is (F << 2) + the literal token's top bits.
Bytes oneMatchStream(uint8_t literalTop, uint8_t matchToken, uint8_t offset) {
  return cat({{0x35, uint8_t((literalTop << 6) | 0x08)}, text("abcdefgh"), {matchToken, offset},
              {0x09}, text("ABCDEFGHI")});
}

TEST(QrazCodecTest, DecoderResults) {
  const Bytes tail = cat({{0x09}, text("ABCDEFGHI")});
  const Bytes dist8 = oneMatchStream(0, 0x91, 0x00); // F = 2: distance 8
  const Bytes expected8 = text("abcdefghabcdeABCDEFGHI");
  struct Case {
    const char* name;
    Bytes stream;
    uint32_t n;
    int result;
    uint32_t progress;
  } cases[] = {
      {"distance 8", dist8, 22, 22, 22},
      {"distance 7", oneMatchStream(3, 0x51, 0x00), 22, kQrazBadMatch, 8},
      {"distance beyond the output", oneMatchStream(0, 0x11, 0x01), 22, kQrazBadMatch, 8},
      {"version 4", {0x45, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, 3, kQrazBadVersion, 0},
      {"version 2 stream", {0x25, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, 3, kQrazBadVersion, 0},
      {"minimum match 7", {0x37, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, 3, kQrazBadVersion, 0},
      {"9 bytes", cat({{0x35}, fill(8, 0)}), 0, kQrazTruncated, 0},
      {"header only", {0x35}, 0, kQrazTruncated, 0},
      {"10 bytes, nothing expected", cat({{0x35}, fill(9, 0)}), 0, 0, 0},
      {"10 bytes, 5 expected", cat({{0x35}, fill(9, 0)}), 5, kQrazIncomplete, 0},
      {"literal past the end", cat({{0x35, 0x0F}, text("abcdefghijkl")}), 15, kQrazTruncated, 12},
      {"last literal inside the tail", cat({{0x35, 0x08}, text("abcdefgh"), {0x91, 0x00, 0x08}, text("ABCDEFGH")}),
       21, kQrazIncomplete, 13},
      {"literal past the output", {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, 2, kQrazOverrun, 2},
      {"literal, no output", {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, 0, kQrazOverrun, 0},
      {"match past the output", dist8, 10, kQrazOverrun, 10},
      {"stream longer than the output", dist8, 30, kQrazIncomplete, 22},
      {"literal after literal", cat({{0x35, 0x08}, text("abcdefgh"), {0x02, 1, 2}, tail}), 19,
       kQrazBadMatch, 8},
      {"6-byte count", cat({{0x35, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, fill(12, 0)}), 20,
       kQrazTruncated, 0},
      {"huge count", cat({{0x35, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, fill(12, 0)}), 100,
       kQrazTruncated, 12},
      {"huge match", cat({{0x35, 0x08}, text("abcdefgh"), {0x90, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, tail}),
       1000, kQrazOverrun, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode(3, c.stream, c.n);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.progress, c.progress);
  }
  EXPECT_EQ(decode(3, dist8, 22).out, expected8);
  // What fits is written.
  EXPECT_EQ(decode(3, dist8, 10).out, text("abcdefghab"));
  EXPECT_EQ(decode(3, {0x35, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0}, 2).out, text("AB"));
}

TEST(QrazCodecTest, OverlappingMatchesRepeatTheLastBytes) {
  // A match of 14 at distance 8 after "abcdefgh": the pattern repeats.
  const Bytes s = cat({{0x35, 0x08}, text("abcdefgh"), {0x9A, 0x00}, {0x09}, text("ABCDEFGHI")});
  const Decoded d = decode(3, s, 8 + 14 + 9);
  ASSERT_EQ(d.result, 31);
  EXPECT_EQ(d.out, text("abcdefghabcdefghabcdefABCDEFGHI"));
}

TEST(QrazCodecTest, DecoderRefusesBadArguments) {
  const Bytes s = compress(text("ABC"));
  uint8_t out[8];
  uint32_t progress = 0;
  EXPECT_EQ(qrazDecompress(s.data(), nullptr, int(s.size()), 3, &progress), kQrazRefused);
  EXPECT_EQ(progress, 3u);
  EXPECT_EQ(qrazDecompress(s.data(), out, -1, 3, &progress), kQrazRefused);
  EXPECT_EQ(qrazDecompress(nullptr, out, 11, 3, &progress), kQrazRefused);
  EXPECT_EQ(qrazDecompress(s.data(), out, int(s.size()), 0x80000000u, nullptr), kQrazRefused);
  EXPECT_EQ(qrazDecompressV2(s.data(), nullptr, int(s.size()), 3, nullptr), kQrazRefused);
  // Output over the stream.
  Bytes shared = s;
  EXPECT_EQ(qrazDecompress(shared.data(), shared.data() + 4, int(shared.size()), 3, nullptr),
            kQrazRefused);
  EXPECT_EQ(qrazDecompress(s.data(), out, int(s.size()), 3, nullptr), 3);
}

// --- Version 2 decoding -------------------------------------------------------

TEST(QrazCodecTest, VersionTwoStreams) {
  const Bytes x16 = text("0123456789abcdef");
  const Bytes tail64 = randomBytes(64, 7);
  const Bytes tail6 = text("UVWXYZ");
  const Bytes lit64 = cat({{0x00, 0x30}, tail64}); // long literal: 16 + 48
  const Bytes lit16 = cat({{0x00, 0x00}, x16});
  // One literal, then matches; the literal's top bits are the distance's low bits.
  struct Case {
    const char* name;
    Bytes stream;
    Bytes out; // empty with n for failures
    uint32_t n;
    int result;
  } cases[] = {
      {"7 bytes", cat({{0x25}, fill(6, 0)}), {}, 0, 0},
      {"6 bytes", cat({{0x25}, fill(5, 0)}), {}, 0, kQrazTruncated},
      {"stored", {0x25, 0x03, 0x41, 0x42, 0x43, 0, 0, 0}, text("ABC"), 3, 3},
      {"short match, distance 4", cat({{0x04}, text("abcd"), {0x54, 0x00}, lit64}),
       cat({repeat(text("abcd"), 3), tail64}), 0, 0},
      {"short match of 9, distance 4", cat({{0x04}, text("abcd"), {0x55, 0x00}, lit64}), {}, 77,
       kQrazBadMatch},
      {"short match of 17, distance 8", cat({{0x08}, text("abcdefgh"), {0x9D, 0x00}, lit64}), {},
       89, kQrazBadMatch},
      {"short overlapping match near the end", cat({{0x04}, text("abcd"), {0x54, 0x00, 0x06}, tail6}),
       {}, 18, kQrazBadMatch},
      {"distance 3", cat({{0xC4}, text("abcd"), {0x11, 0x00}, lit64}), {}, 73, kQrazBadMatch},
      {"long match, distance 16", cat({lit16, {0x10, 0x01, 0x00}, lit64}),
       cat({x16, x16, text("0123"), tail64}), 0, 0},
      {"long overlapping match ending near the end",
       cat({lit16, {0x10, 0x01, 0x00, 0x00, 0x2F}, randomBytes(63, 7)}), {}, 99, kQrazBadMatch},
      {"long match, distance 8", cat({{0x08}, text("abcdefgh"), {0x90, 0x00, 0x00}, lit64}), {}, 92,
       kQrazBadMatch},
      {"long match with a second length byte", cat({lit16, {0x10, 0x01, 0xFF, 0x03}, lit64}),
       cat({repeat(x16, 18), text("012345"), tail64}), 0, 0},
      // k = 3 leaves the top 3 bits of its offset (5) for the next distance: (2 << 3) + 5.
      {"carried bits after 3 offset bytes", cat({lit16, {0x31, 0x01, 0x00, 0xA0, 0x91, 0x00}, lit64}),
       cat({x16, text("01234"), text("01234"), tail64}), 0, 0},
      // A long literal count keeps 31 bits: 2^31 + 4 counts as 4.
      {"31-bit count", cat({{0x25, 0x00, 0x84, 0x80, 0x80, 0x80, 0x08}, randomBytes(20, 3)}),
       randomBytes(20, 3), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = c.stream;
    if (stream[0] != 0x25)
      stream.insert(stream.begin(), 0x25);
    const uint32_t n = c.out.empty() ? c.n : uint32_t(c.out.size());
    const Decoded d = decode(2, stream, n);
    EXPECT_EQ(d.result, c.out.empty() ? c.result : int(n));
    if (!c.out.empty()) {
      EXPECT_EQ(d.out, c.out);
    }
  }
}

TEST(QrazCodecTest, VersionTwoOffsetsKeep23Bits) {
  // A two-byte offset with bit 13 set reaches 2^17 back in version 2; in
  // version 3 those bits are carried, so the distance is 0 there.
  const Bytes big = randomBytes(131072, 11);
  const Bytes tail = randomBytes(64, 12);
  const Bytes stream = cat({{0x25, 0x00, 0xF0, 0xFF, 0x07}, big, {0x21, 0x00, 0x20, 0x00, 0x30}, tail});
  const Bytes expected = cat({big, Bytes(big.begin(), big.begin() + 5), tail});
  const Decoded d = decode(2, stream, uint32_t(expected.size()));
  ASSERT_EQ(d.result, int(expected.size()));
  EXPECT_EQ(d.out, expected);
  Bytes v3 = stream;
  v3[0] = 0x35;
  EXPECT_EQ(decode(3, v3, uint32_t(expected.size())).result, kQrazBadMatch);
}

// --- Block data ---------------------------------------------------------------

TEST(QrazCodecTest, BlockDataRefusalsAndVersions) {
  const Bytes v3 = compress(text("ABC"));
  const Bytes v2 = {0x25, 0x03, 0x41, 0x42, 0x43, 0, 0, 0};
  const Bytes v4 = {0x45, 0x03, 0x41, 0x42, 0x43, 0, 0, 0, 0, 0, 0};
  uint8_t out[8] = {};
  struct Case {
    const char* name;
    const Bytes* stream;
    uint32_t c;
    uint8_t* out;
    uint32_t n;
    int result;
  } cases[] = {
      {"version 3", &v3, 11, out, 3, 3},
      {"version 2", &v2, 8, out, 3, 3},
      {"version 4", &v4, 11, out, 3, kQrazBadVersion},
      {"empty stream, nothing expected", &v3, 0, nullptr, 0, 0},
      {"empty stream, bytes expected", &v3, 0, out, 3, kQrazRefused},
      {"stream, nothing expected", &v3, 11, out, 0, kQrazRefused},
      {"size negative as int32", &v3, 0x80000000u, out, 3, kQrazRefused},
      {"N negative as int32", &v3, 11, out, 0x80000000u, kQrazRefused},
      {"no output", &v3, 11, nullptr, 3, kQrazRefused},
      {"short stream", &v3, 9, out, 3, kQrazTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t progress = 0;
    EXPECT_EQ(qrazDecompressBlockData(c.stream->data(), c.c, c.out, c.n, &progress), c.result);
  }
  Bytes same = v3;
  EXPECT_EQ(qrazDecompressBlockData(same.data(), 11, same.data(), 3, nullptr), kQrazRefused);
}

// --- Round trips --------------------------------------------------------------

// RGBA pixels: gradients, flat areas, transparent margins, a little noise.
Bytes imageLike(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes r;
  r.reserve(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inside = x > w / 8 && x < w - w / 8 && y > h / 8 && y < h - h / 8;
      const uint8_t noise = (rng() % 16 == 0) ? uint8_t(rng() % 3) : 0;
      r.push_back(inside ? uint8_t(x * 255 / w + noise) : 0);
      r.push_back(inside ? uint8_t(y * 255 / h) : 0);
      r.push_back(inside ? uint8_t(((x / 8 + y / 8) % 2) * 200) : 0);
      r.push_back(inside ? 255 : 0);
    }
  return r;
}

Bytes runs(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes r;
  while (r.size() < n) {
    const size_t len = 1 + rng() % 300;
    r.insert(r.end(), std::min(len, n - r.size()), uint8_t(rng() % 4));
  }
  return r;
}

Bytes words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"echo ", "delay ", "feedback ", "left ", "right ",
                                       "tempo ", "sync ", "mix ", "\n", "<param name=\""};
  std::mt19937 rng(seed);
  Bytes r;
  while (r.size() < n) {
    const char* w = kWords[rng() % 10];
    r.insert(r.end(), w, w + std::strlen(w));
  }
  r.resize(n);
  return r;
}

void expectRoundTrip(const Bytes& in, Shape* shapeOut = nullptr) {
  const Bytes s = compress(in);
  ASSERT_LE(int64_t(s.size()), qrazCompressBound(int64_t(in.size())));
  const Decoded d = decode(3, s, uint32_t(in.size()));
  ASSERT_EQ(d.result, int(in.size()));
  ASSERT_TRUE(d.out == in);
  if (in.size() >= 16) {
    const Shape shape = shapeOf(s);
    EXPECT_TRUE(shape.ok);
    EXPECT_TRUE(shape.endsWithTail);
    if (shape.matches > 0) {
      EXPECT_GE(shape.minDistance, 8u);
    }
    if (shapeOut)
      *shapeOut = shape;
  }
}

TEST(QrazCodecTest, RoundTripsOverACorpus) {
  std::vector<std::pair<std::string, Bytes>> corpus;
  for (size_t n : {16, 17, 18, 20, 24, 25, 31, 32, 33, 40, 63, 64, 65, 100, 255, 256, 1000, 4097})
    corpus.emplace_back("random " + std::to_string(n), randomBytes(n, uint32_t(n)));
  for (size_t n : {16, 23, 24, 25, 40, 100, 1000, 70000})
    corpus.emplace_back("zeros " + std::to_string(n), fill(n, 0));
  for (int period = 1; period <= 40; ++period)
    corpus.emplace_back("period " + std::to_string(period),
                        repeat(randomBytes(size_t(period), uint32_t(period)), 3000 / period));
  corpus.emplace_back("runs", runs(200000, 5));
  corpus.emplace_back("words", words(300000, 6));
  corpus.emplace_back("image 64x64", imageLike(64, 64, 1));
  corpus.emplace_back("image 512x300", imageLike(512, 300, 2));
  corpus.emplace_back("random 1 MiB", randomBytes(1 << 20, 3));
  // Stretches of noise with repeats at many distances.
  Bytes mixed;
  std::mt19937 rng(9);
  for (int i = 0; i < 4000; ++i) {
    if (mixed.size() > 64 && rng() % 2) {
      const size_t len = 1 + rng() % 200, from = rng() % (mixed.size() - 1);
      for (size_t j = 0; j < len; ++j)
        mixed.push_back(mixed[from + j]);
    } else {
      const Bytes r = randomBytes(1 + rng() % 40, rng());
      mixed.insert(mixed.end(), r.begin(), r.end());
    }
  }
  corpus.emplace_back("mixed", mixed);

  for (const auto& [name, in] : corpus) {
    SCOPED_TRACE(name);
    Shape shape;
    expectRoundTrip(in, &shape);
  }
}

TEST(QrazCodecTest, RunsKeepDistancesOfEightOrMore) {
  for (size_t n : {30, 100, 1000, 100000}) {
    SCOPED_TRACE(n);
    Shape shape;
    expectRoundTrip(fill(n, 0xAA), &shape);
    EXPECT_GT(shape.matches, 0);
    EXPECT_GE(shape.minDistance, 8u);
  }
}

TEST(QrazCodecTest, FarMatchesOverTwoMiB) {
  // A random block repeated after long runs: the repeats lie 2.3 and 4.5 MiB back.
  const Bytes a = randomBytes(65536, 21);
  struct Case {
    const char* name;
    Bytes in;
    uint32_t farthest;
  } cases[] = {
      {"2.3 MiB", cat({a, fill(2300000, 0), a, randomBytes(1000, 22), a}), 2300000},
      {"4.5 MiB", cat({a, fill(4500000, 7), text("x"), a, fill(20, 1)}), 4500000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape;
    expectRoundTrip(c.in, &shape);
    EXPECT_GT(shape.maxDistance, c.farthest);
    EXPECT_LT(compress(c.in).size(), 4 * a.size());
  }

  // Right after a match with one offset byte and no literals a distance has
  // 21 bits: a repeat 2.2 MiB back that follows such a match stays literal.
  const Bytes b = randomBytes(4096, 23);
  Shape shape;
  expectRoundTrip(cat({b, fill(2200000, 0), randomBytes(100, 4), fill(50, 3), b}), &shape);
  EXPECT_LT(shape.maxDistance, 2097152u);
}

// --- Compressor failures --------------------------------------------------------

TEST(QrazCodecTest, CompressorNeedsTableAndRoom) {
  const Bytes in = words(5000, 1);
  const int n = int(in.size());
  Bytes out(size_t(qrazCompressBound(n)));
  const size_t tableSize = qrazHashTableSize(n);
  EXPECT_EQ(tableSize, 32768u);
  EXPECT_EQ(qrazHashTableSize(1), 8192u);
  EXPECT_EQ(qrazHashTableSize(0x7FFFFFFF), 8388608u);

  std::vector<uint32_t> table(tableSize / 4, 0xABABABAB); // stale content
  EXPECT_EQ(qrazCompressWithTable(in.data(), n, out.data(), int(out.size()), nullptr, 0),
            kQrazNoMemory);
  EXPECT_EQ(qrazCompressWithTable(in.data(), n, out.data(), int(out.size()), table.data(),
                                  tableSize - 4),
            kQrazNoMemory);
  const int c = qrazCompressWithTable(in.data(), n, out.data(), int(out.size()), table.data(),
                                      tableSize);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + std::max(c, 0)), compress(in));

  // The output buffer must have the bound size.
  EXPECT_EQ(qrazCompress(in.data(), n, out.data(), int(out.size()) - 1), kQrazRefused);
  EXPECT_EQ(qrazCompress(nullptr, n, out.data(), int(out.size())), kQrazRefused);
  Bytes block(size_t(qrazBlockBound(n)));
  EXPECT_EQ(qrazWriteBlock(1, in.data(), n, block.data(), int(block.size()) - 1), kQrazRefused);
  EXPECT_EQ(qrazWriteBlock(1, in.data(), -1, block.data(), int(block.size())), kQrazRefused);
  EXPECT_EQ(qrazWriteBlock(1, in.data(), n, block.data(), int(block.size())), 16 + c);
}

TEST(QrazCodecTest, BoundValues) {
  EXPECT_EQ(qrazCompressBound(-5), 16);
  EXPECT_EQ(qrazCompressBound(1), 19);
  EXPECT_EQ(qrazCompressBound(16), 34);
  EXPECT_EQ(qrazCompressBound(21), 21 + 2 * 1 - 1 + 16);
  EXPECT_EQ(qrazCompressBound(1000), 1000 + 2 * 48 - 47 + 16);
  EXPECT_EQ(qrazBlockBound(0), 16);
  EXPECT_EQ(qrazBlockBound(16), 50);
}

} // namespace
} // namespace orv
