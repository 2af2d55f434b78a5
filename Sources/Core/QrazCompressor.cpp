#include "Core/QrazCompressor.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "Core/QrazCodec.h"

namespace orv {

namespace {

constexpr uint32_t kSlots = 7;
constexpr uint8_t kHeader = 0x35; // version 3, minimum match length 5
constexpr uint32_t kMinTableSize = 8192;
constexpr uint32_t kMaxTableSize = 8388608;
constexpr uint32_t kFarReach = 2097152; // longest distance of 21 bits

// Seven entries, newest at head, older ones after it (wrapping).
struct Bucket {
  uint32_t key[kSlots];
  uint32_t pos[kSlots];
  uint32_t head;
  uint32_t unused;
};
static_assert(sizeof(Bucket) == 64);
// Keys and hashes read input words as little-endian numbers.
static_assert(std::endian::native == std::endian::little);

uint32_t u32(const uint8_t* p) noexcept {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v; // little-endian host
}

uint64_t u64(const uint8_t* p) noexcept {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Equal bytes at q and p, at most max.
uint32_t matchLength(const uint8_t* x, uint32_t q, uint32_t p, uint32_t max) noexcept {
  uint32_t i = 0;
  while (max - i >= 8) {
    const uint64_t diff = u64(x + q + i) ^ u64(x + p + i);
    if (diff != 0)
      return i + uint32_t(__builtin_ctzll(diff) >> 3);
    i += 8;
  }
  while (i < max && x[q + i] == x[p + i])
    ++i;
  return i;
}

bool reachable(uint32_t dist, uint32_t carryBits, bool afterLiterals) noexcept {
  return uint64_t(dist) < (uint64_t(kFarReach) << carryBits << (afterLiterals ? 2 : 0));
}

// Bytes spent on a match of distance dist after literals literal bytes.
uint64_t cost(uint32_t literals, uint32_t dist, uint32_t carryBits) noexcept {
  const uint32_t f = dist >> carryBits >> (literals > 0 ? 2 : 0);
  return uint64_t(literals) + 2 + (literals > 0) + (literals >= 16) + (f >= 1024) +
         (f >= 32768);
}

class CWriter {
public:
  CWriter(uint8_t* out, uint32_t capacity) noexcept : mOut(out), mCapacity(capacity) {}

  void put(uint32_t byte) noexcept {
    if (mPos < mCapacity)
      mOut[mPos++] = uint8_t(byte);
    else
      mOverflow = true;
  }
  void putBytes(const uint8_t* p, uint32_t n) noexcept {
    if (mCapacity - mPos >= n) {
      std::memcpy(mOut + mPos, p, n);
      mPos += n;
    } else {
      mOverflow = true;
    }
  }
  void putLeb(uint32_t v) noexcept {
    for (; v >= 0x80; v >>= 7)
      put((v & 0x7F) | 0x80);
    put(v);
  }
  // Literal block token (with top bits) and count.
  void putLiterals(uint32_t topBits, const uint8_t* p, uint32_t count) noexcept {
    put((topBits << 6) | (count <= 15 ? count : 0));
    if (count >= 16)
      putLeb(count - 16);
    putBytes(p, count);
  }
  void orAt(uint32_t at, uint32_t bits) noexcept {
    if (at < mPos)
      mOut[at] |= uint8_t(bits);
  }

  uint32_t pos() const noexcept { return mPos; }
  bool overflow() const noexcept { return mOverflow; }

private:
  uint8_t* mOut;
  uint32_t mCapacity;
  uint32_t mPos = 0;
  bool mOverflow = false;
};

class CEncoder {
public:
  CEncoder(const uint8_t* x, uint32_t n, CWriter& w, Bucket* table, uint32_t buckets) noexcept
      : mX(x), mN(n), mW(w), mTable(table), mMask(buckets - 1) {}

  void run() noexcept;

private:
  Bucket& bucketOf(uint32_t p) const noexcept {
    const uint32_t h = (uint32_t(mX[p + 4]) ^ 0x85A308D3u) * (u32(mX + p) ^ 0x243F6A88u);
    return mTable[(h >> 14) & mMask];
  }
  static void insert(Bucket& b, uint32_t key, uint32_t pos) noexcept {
    b.head = b.head == 0 ? kSlots - 1 : b.head - 1;
    b.key[b.head] = key;
    b.pos[b.head] = pos;
  }
  void emit(uint32_t start, uint32_t length, uint32_t dist) noexcept;

  const uint8_t* mX;
  uint32_t mN;
  CWriter& mW;
  Bucket* mTable;
  uint32_t mMask;
  uint32_t mAnchor = 0;    // first input byte not yet written
  uint32_t mCarryBits = 0; // bits of the next distance the last match leaves room for
  uint32_t mCarrySlot = 0; // output position of the last match's last offset byte
};

// Writes the literals [anchor, start) and the match; the low bits of the
// distance go into the spare bits the previous match left.
void CEncoder::emit(uint32_t start, uint32_t length, uint32_t dist) noexcept {
  if (mCarryBits > 0)
    mW.orAt(mCarrySlot, (dist << (8 - mCarryBits)) & 0xFF);
  uint32_t f = dist >> mCarryBits;
  if (start > mAnchor) {
    mW.putLiterals(f & 3, mX + mAnchor, start - mAnchor);
    f >>= 2;
  }
  const uint32_t t = 1 + (f >= 1024) + (f >= 32768);
  mW.put(((f & 3) << 6) | (t << 4) | (length - 4 <= 15 ? length - 4 : 0));
  for (uint32_t i = 0, v = f >> 2; i < t; ++i, v >>= 8)
    mW.put(v & 0xFF);
  mCarrySlot = mW.pos() - 1;
  if (length >= 20)
    mW.putLeb(length - 20);
  mCarryBits = t == 1 ? 0 : t == 2 ? 3 : 5;
  mAnchor = start + length;
}

void CEncoder::run() noexcept {
  const uint32_t last = mN - 9; // no match reaches past this
  const uint32_t searchEnd = mN - 15;

  const uint32_t first = u32(mX);
  for (uint32_t i = 0; i <= mMask; ++i) {
    Bucket& b = mTable[i];
    for (uint32_t s = 0; s < kSlots; ++s) {
      b.key[s] = first;
      b.pos[s] = 0;
    }
    b.head = 0;
    b.unused = 0;
  }

  bool pending = false;
  uint32_t pStart = 0, pLength = 0, pDist = 0;

  uint32_t p = 0;
  while (p < searchEnd) {
    const uint32_t key = u32(mX + p);
    Bucket& bucket = bucketOf(p);
    uint32_t bestLength = 1, bestDist = 0;
    for (uint32_t i = 0, s = bucket.head; i < kSlots; ++i, s = s == kSlots - 1 ? 0 : s + 1) {
      if (bucket.key[s] != key)
        continue;
      const uint32_t d = p - bucket.pos[s];
      const uint32_t room = last - p;
      const uint32_t len = matchLength(mX, bucket.pos[s], p, d < room ? d : room);
      if (len > bestLength) {
        bestLength = len;
        bestDist = d;
      }
    }
    const bool inserted = bestDist != bestLength;
    if (inserted)
      insert(bucket, key, p);

    const uint32_t d = bestDist;
    if (d < 8 || bestLength < 5u + (d > 262144) + (d > 4194304)) {
      ++p;
      continue;
    }

    // Grow the match backwards into the pending literals.
    const uint32_t p0 = p;
    uint32_t start = p, length = bestLength;
    const uint32_t literals = p - mAnchor;
    const uint32_t grow = literals < p0 - d ? literals : p0 - d;
    for (uint32_t added = 0; added < grow && mX[start - 1] == mX[start - 1 - d]; ++added) {
      --start;
      ++length;
    }
    const uint32_t k = start - mAnchor;

    if (!reachable(d, mCarryBits, k > 0)) {
      if (d == length && !inserted)
        insert(bucket, key, p0);
      p = p0 + 1;
      continue;
    }

    if (!pending) {
      pending = true;
      pStart = start;
      pLength = length;
      pDist = d;
      p = p0 + 1;
      continue;
    }

    const uint64_t newCost = cost(k, d, mCarryBits);
    const uint64_t pendingCost = cost(pStart - mAnchor, pDist, mCarryBits);
    if (newCost * pLength > pendingCost * length) {
      // The pending match is cheaper per byte.
      emit(pStart, pLength, pDist);
      const uint32_t pEnd = pStart + pLength;
      if (pEnd > start || !reachable(d, mCarryBits, start != pEnd)) {
        pending = false;
        p = p0 + 1 > pEnd ? p0 + 1 : pEnd;
      } else {
        pStart = start;
        pLength = length;
        pDist = d;
        p = p0 + 1;
      }
    } else {
      // The new match replaces the pending one, whose bytes become literals.
      pending = false;
      emit(start, length, d);
      insert(bucketOf(start + 4), u32(mX + start + 4), start + 4);
      p = mAnchor;
    }
  }

  if (pending)
    emit(pStart, pLength, pDist);
  mW.putLiterals(0, mX + mAnchor, mN - mAnchor);
}

} // namespace

int64_t qrazCompressBound(int64_t n) noexcept {
  if (n <= 0)
    return 16;
  return n + 2 * ((n - 5 * (n / 21) + 15) / 16) - n / 21 + 16;
}

int64_t qrazBlockBound(int64_t n) noexcept {
  return n <= 0 ? QrazBlockHead::kSize : QrazBlockHead::kSize + qrazCompressBound(n);
}

size_t qrazHashTableSize(int n) noexcept {
  uint64_t size = kMinTableSize;
  const uint64_t want = n > 0 ? uint64_t(n) * 4 : 0;
  while (size < want && size < kMaxTableSize)
    size <<= 1;
  return size_t(size);
}

int qrazCompressWithTable(const uint8_t* in, int n, uint8_t* out, int outCapacity,
                          void* table, size_t tableSize) noexcept {
  if (n <= 0)
    return 0;
  if (!in || !out || outCapacity < 0 || outCapacity < qrazCompressBound(n) ||
      qrazCompressBound(n) > 0x7FFFFFFF)
    return kQrazRefused;

  CWriter w(out, uint32_t(outCapacity));
  const uint32_t count = uint32_t(n);
  if (count <= 15) {
    // Stored: one literal block padded to the 9-byte tail.
    w.put(kHeader);
    w.putLiterals(0, in, count);
    for (uint32_t i = count; i < 9; ++i)
      w.put(0);
    return int(w.pos());
  }

  const size_t need = qrazHashTableSize(n);
  if (!table || tableSize < need || reinterpret_cast<uintptr_t>(table) % alignof(Bucket) != 0)
    return kQrazNoMemory;

  w.put(kHeader);
  CEncoder encoder(in, count, w, static_cast<Bucket*>(table), uint32_t(need / sizeof(Bucket)));
  encoder.run();
  return w.overflow() ? kQrazOverrun : int(w.pos());
}

int qrazCompress(const uint8_t* in, int n, uint8_t* out, int outCapacity) noexcept {
  if (n <= 15)
    return qrazCompressWithTable(in, n, out, outCapacity, nullptr, 0);
  if (!in || !out || outCapacity < qrazCompressBound(n))
    return kQrazRefused;
  const size_t size = qrazHashTableSize(n);
  void* table = std::malloc(size);
  if (!table)
    return kQrazNoMemory;
  const int result = qrazCompressWithTable(in, n, out, outCapacity, table, size);
  std::free(table);
  return result;
}

int qrazWriteBlock(uint32_t id, const uint8_t* in, int n, uint8_t* out,
                   int outCapacity) noexcept {
  if (n < 0 || !out || outCapacity < qrazBlockBound(n))
    return kQrazRefused;
  const uint32_t rawSize = n > 0 ? uint32_t(n) : 0;
  const int c = qrazCompress(in, n, out + QrazBlockHead::kSize,
                             outCapacity - int(QrazBlockHead::kSize));
  if (c < 0)
    return c;
  qrazWriteHead(out, id, rawSize, uint32_t(c));
  return int(QrazBlockHead::kSize) + c;
}

} // namespace orv
