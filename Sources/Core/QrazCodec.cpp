#include "Core/QrazCodec.h"

#include <bit>
#include <cstring>

namespace orv {

namespace {

bool overlaps(const void* a, uint64_t aSize, const void* b, uint64_t bSize) noexcept {
  if (aSize == 0 || bSize == 0)
    return false;
  const auto x = reinterpret_cast<uintptr_t>(a);
  const auto y = reinterpret_cast<uintptr_t>(b);
  return x < y + bSize && y < x + aSize;
}

// Unsigned LEB128 of 1 to 5 bytes at s[pos]; false when it runs past the end
// or is longer than 5 bytes.
bool readLeb(const uint8_t* s, uint32_t size, uint32_t& pos, uint64_t& value) noexcept {
  value = 0;
  for (int i = 0; i < 5; ++i) {
    if (pos >= size)
      return false;
    const uint8_t b = s[pos++];
    value |= uint64_t(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0)
      return true;
  }
  return false;
}

// Copies n bytes that start dist bytes back; a match longer than its
// distance repeats the last dist bytes.
void copyMatch(uint8_t* dst, uint32_t dist, uint32_t n) noexcept {
  const uint8_t* src = dst - dist;
  if (dist >= n) {
    std::memcpy(dst, src, n);
    return;
  }
  while (n > 0) {
    const uint32_t piece = n < dist ? n : dist;
    std::memcpy(dst, src, piece);
    dst += piece;
    n -= piece;
  }
}

// A word loaded from stream bytes, as little-endian.
inline uint32_t le32(uint32_t v) noexcept {
  if constexpr (std::endian::native == std::endian::little)
    return v;
  else
    return __builtin_bswap32(v);
}

// Copies of a fixed size compile to plain vector loads and stores.
inline void copy16(uint8_t* dst, const uint8_t* src) noexcept { std::memcpy(dst, src, 16); }
inline void copy8(uint8_t* dst, const uint8_t* src) noexcept { std::memcpy(dst, src, 8); }

// copyMatch for a caller that has at least 16 writable bytes past the match:
// whole chunks, the last one running over the end. A chunk never reaches
// bytes it writes itself while the distance is at least the chunk size.
inline void copyMatchWide(uint8_t* dst, uint32_t dist, uint32_t n) noexcept {
  const uint8_t* src = dst - dist;
  uint8_t* const end = dst + n;
  if (dist >= 16) {
    do {
      copy16(dst, src);
      dst += 16;
      src += 16;
    } while (dst < end);
  } else if (dist >= 8) {
    do {
      copy8(dst, src);
      dst += 8;
      src += 8;
    } while (dst < end);
  } else {
    copyMatch(dst, dist, n);
  }
}

template <int kVersion>
int decode(const uint8_t* s, uint8_t* out, int streamLength, uint32_t outLength,
           uint32_t* progress) noexcept {
  constexpr bool kV2 = kVersion == 2;
  // The final literal block is at least this long; a token within it is not decoded.
  constexpr uint32_t kTail = kV2 ? 6 : 9;
  constexpr uint32_t kMinDistance = kV2 ? 4 : 8;

  if (progress)
    *progress = outLength;
  if (streamLength < 0 || outLength > 0x7FFFFFFFu || (streamLength > 0 && !s) ||
      (outLength > 0 && !out) || overlaps(s, uint32_t(streamLength), out, outLength))
    return kQrazRefused;

  const uint32_t size = uint32_t(streamLength);
  const uint32_t n = outLength;
  uint32_t produced = 0;
  auto fail = [&](int code) noexcept {
    if (progress)
      *progress = produced;
    return code;
  };

  if (size >= 1 && ((s[0] >> 4) != kVersion || (s[0] & 15) > 6))
    return fail(kQrazBadVersion);
  if (size <= kTail)
    return fail(kQrazTruncated);

  const uint32_t mref = s[0] & 15;
  const uint32_t end = size - kTail;
  uint32_t pos = 1;
  uint32_t carry = 0; // low distance bits carried by earlier tokens
  uint32_t carryBits = 0;
  bool afterLiteral = false;

  while (pos < end) {
    const uint32_t token = s[pos++];
    const uint32_t kind = (token >> 4) & 3;
    const uint32_t field = token & 15;

    if (kind == 0) {
      // A literal block is always followed by a match.
      if (afterLiteral)
        return fail(kQrazBadMatch);
      afterLiteral = true;
      carry += (token >> 6) << carryBits;
      carryBits += 2;
      uint64_t count = field;
      if (field == 0) {
        uint64_t v;
        if (!readLeb(s, size, pos, v))
          return fail(kQrazTruncated);
        if (kV2)
          v &= 0x7FFFFFFF;
        count = 16 + v;
      }
      const uint32_t inRoom = size - pos;
      const uint32_t outRoom = n - produced;
      if (count <= 32 && inRoom >= 32 && outRoom >= 32) {
        // Short literals far from both ends: fixed-size copies that may run
        // past the literal; later tokens overwrite the extra bytes.
        copy16(out + produced, s + pos);
        if (count > 16)
          copy16(out + produced + 16, s + pos + 16);
        produced += uint32_t(count);
        pos += uint32_t(count);
        continue;
      }
      if (count > inRoom || count > outRoom) {
        const uint32_t fits = inRoom < outRoom ? inRoom : outRoom;
        if (fits > 0) // out may be null when nothing is expected
          std::memcpy(out + produced, s + pos, fits);
        produced += fits;
        return fail(count > inRoom ? kQrazTruncated : kQrazOverrun);
      }
      std::memcpy(out + produced, s + pos, count);
      produced += uint32_t(count);
      pos += uint32_t(count);
      continue;
    }

    afterLiteral = false;
    if (size - pos < kind)
      return fail(kQrazTruncated);
    uint32_t b = 0;
    if (size - pos >= 4) {
      // One load; the kind keeps its 1 to 3 low bytes.
      std::memcpy(&b, s + pos, 4);
      b = le32(b) & (0xFFFFFFu >> (8 * (3 - kind)));
    } else {
      for (uint32_t i = 0; i < kind; ++i)
        b |= uint32_t(s[pos + i]) << (8 * i);
    }
    pos += kind;

    uint64_t length;
    if (field != 0) {
      length = field + mref - 1;
    } else if (kV2) {
      if (pos >= size)
        return fail(kQrazTruncated);
      const uint32_t e = s[pos++];
      length = mref + 15 + e;
      if (e == 255) {
        if (pos >= size)
          return fail(kQrazTruncated);
        length += s[pos++];
      }
    } else {
      uint64_t v;
      if (!readLeb(s, size, pos, v))
        return fail(kQrazTruncated);
      length = mref + 15 + v;
    }

    uint32_t f = (b << 2) + (token >> 6);
    if (kV2)
      f &= (1u << 23) - 1;
    else
      f &= kind == 1 ? (1u << 10) - 1 : kind == 2 ? (1u << 15) - 1 : (1u << 21) - 1;
    const uint32_t dist = (f << carryBits) + carry;
    if (kV2) {
      carry = kind == 3 ? b >> 21 : 0;
      carryBits = kind == 3 ? 3 : 0;
    } else {
      carry = kind == 2 ? b >> 13 : kind == 3 ? b >> 19 : 0;
      carryBits = kind == 2 ? 3 : kind == 3 ? 5 : 0;
    }

    if (dist < kMinDistance || dist > produced)
      return fail(kQrazBadMatch);
    const uint32_t outRoom = n - produced;
    if (length > outRoom) {
      copyMatch(out + produced, dist, outRoom);
      produced = n;
      return fail(kQrazOverrun);
    }
    if (kV2) {
      // What the version-2 decoder's wide copies cannot reproduce.
      bool bad;
      if (field != 0)
        bad = (dist < 8 && length > 8) || (dist < 16 && length > 16) ||
              (outRoom <= 63 && length > dist);
      else
        bad = (outRoom - length <= 63 || dist < 16) && length > dist;
      if (bad)
        return fail(kQrazBadMatch);
    }
    // Wide chunks for short matches and for close repeats; long matches
    // from farther back copy best as whole runs.
    if (outRoom - length >= 16 && (length <= 64 || dist < 256))
      copyMatchWide(out + produced, dist, uint32_t(length));
    else
      copyMatch(out + produced, dist, uint32_t(length));
    produced += uint32_t(length);
  }

  return produced == n ? int(n) : fail(kQrazIncomplete);
}

uint32_t adler32(const uint8_t* p, uint32_t n) noexcept {
  uint32_t a = 1, b = 0;
  for (uint32_t i = 0; i < n; ++i) {
    a = (a + p[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void putU32(uint8_t* p, uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

uint32_t getU32(const uint8_t* p) noexcept {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

int qrazDecompress(const uint8_t* stream, uint8_t* out, int streamLength,
                   uint32_t outLength, uint32_t* progress) noexcept {
  return decode<3>(stream, out, streamLength, outLength, progress);
}

int qrazDecompressV2(const uint8_t* stream, uint8_t* out, int streamLength,
                     uint32_t outLength, uint32_t* progress) noexcept {
  return decode<2>(stream, out, streamLength, outLength, progress);
}

uint32_t qrazHeadChecksum(uint32_t rawSize, uint32_t compressedSize) noexcept {
  uint8_t sizes[8];
  putU32(sizes, rawSize);
  putU32(sizes + 4, compressedSize);
  return adler32(sizes, 8);
}

bool QrazBlockHead::checksumValid() const noexcept {
  return checksum == qrazHeadChecksum(rawSize, compressedSize);
}

void qrazWriteHead(uint8_t* head, uint32_t id, uint32_t rawSize,
                   uint32_t compressedSize) noexcept {
  putU32(head, id);
  putU32(head + 4, rawSize);
  putU32(head + 8, compressedSize);
  putU32(head + 12, qrazHeadChecksum(rawSize, compressedSize));
}

QrazBlockHead qrazReadHead(const uint8_t* head) noexcept {
  QrazBlockHead h;
  h.id = getU32(head);
  h.rawSize = getU32(head + 4);
  h.compressedSize = getU32(head + 8);
  h.checksum = getU32(head + 12);
  return h;
}

int qrazDecompressBlockData(const uint8_t* stream, uint32_t compressedSize,
                            uint8_t* out, uint32_t rawSize,
                            uint32_t* progress) noexcept {
  if (progress)
    *progress = rawSize;
  if (compressedSize == 0)
    return rawSize == 0 ? 0 : kQrazRefused;
  if (compressedSize > 0x7FFFFFFFu || rawSize == 0 || rawSize > 0x7FFFFFFFu || !stream ||
      !out || overlaps(stream, compressedSize, out, rawSize))
    return kQrazRefused;
  const int c = int(compressedSize);
  switch (stream[0] >> 4) {
  case 2:
    return qrazDecompressV2(stream, out, c, rawSize, progress);
  case 3:
    return qrazDecompress(stream, out, c, rawSize, progress);
  default:
    if (progress)
      *progress = 0;
    return kQrazBadVersion;
  }
}

} // namespace orv
