#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/Processes/CDSPModDelayBase.h"

namespace orv {
namespace {

// The ring alone: blocks written as every reader writes them, and any delay
// read back.
class CRing : public CDSPModDelayBase {
public:
  CRing(CAudioBufferPool* bufferPool, int32_t length) {
    pool = bufferPool;
    pageLength = length;
    rewind();
    fresh = false;
  }
  void write(const double* in, int32_t count) {
    while (count > 0) {
      const int32_t n = chunkFor(count);
      writeChunk(in, n);
      advance(n);
      in += n;
      count -= n;
    }
  }
  // The sample written delay samples before the next one (1 <= delay <=
  // total).
  double read(int32_t delay) { return *readPointer(delay); }
  int32_t offset() const { return writeOffset; }
};

// The ring beside a plain delay line that keeps everything: x[t] = t + 1.
class DelayRingTest : public ::testing::Test {
protected:
  void write(CRing& ring, int32_t count) {
    std::vector<double> block(static_cast<size_t>(count));
    for (double& x : block)
      x = double(++written);
    ring.write(block.data(), count);
    history = std::min<int64_t>(history + count, ring.getTotal());
  }
  // Every delay the ring still holds reads the plain line's sample; the
  // older ones read as never written, never as another sample.
  void expectHistory(CRing& ring) {
    for (int32_t d = 1; d <= ring.getTotal(); ++d) {
      const double expected = d <= history ? double(written + 1 - d) : 0.0;
      if (ring.read(d) != expected) {
        ADD_FAILURE() << "delay " << d << " of " << ring.getTotal() << " (history " << history << ") reads "
                      << ring.read(d) << ", not " << expected;
        return;
      }
    }
  }
  void resize(CRing& ring, int32_t capacity) {
    ring.resize(capacity);
    history = std::min<int64_t>(history, ring.getTotal());
  }

  CAudioBufferPool pool;
  int64_t written = 0;
  int64_t history = 0;
};

TEST_F(DelayRingTest, GrowthAcrossPageMultiplesKeepsEverySample) {
  for (int32_t page : {100, 1024}) {
    for (int32_t offset : {0, 1, 37, page / 2, page - 1}) {
      SCOPED_TRACE(testing::Message() << "pages of " << page << ", write offset " << offset);
      CRing ring(&pool, page);
      written = history = 0;
      resize(ring, 2 * page);
      // Around the ring more than once, to the write offset.
      write(ring, 3 * ring.getTotal() + page + offset);
      ASSERT_EQ(ring.offset(), offset);
      expectHistory(ring);
      // Across several page multiples, then on in blocks of odd lengths
      // until the grown ring is full.
      resize(ring, 7 * page + 13);
      expectHistory(ring);
      while (history < ring.getTotal()) {
        write(ring, 333);
        expectHistory(ring);
      }
      // Grown again before it was full, then shrunk and grown back: the
      // newest samples stay.
      write(ring, page / 3 + 1);
      resize(ring, 20 * page);
      expectHistory(ring);
      write(ring, 5 * page + 7);
      expectHistory(ring);
      resize(ring, 2 * page);
      expectHistory(ring);
      resize(ring, 9 * page);
      expectHistory(ring);
      write(ring, 4 * page);
      expectHistory(ring);
    }
  }
}

TEST_F(DelayRingTest, AReservedRingNeverShrinks) {
  CRing ring(&pool, 100);
  ring.resize(150);
  ring.reserve(1000);
  EXPECT_TRUE(ring.isReserved());
  const int32_t reserved = ring.getTotal();
  EXPECT_GE(reserved, 1000 + CDSPModDelayBase::kMaxChunk);
  write(ring, 1500);
  for (int32_t capacity : {10, 999, 0})
    resize(ring, capacity);
  EXPECT_EQ(ring.getTotal(), reserved);
  expectHistory(ring);
  // Past the reservation it grows as any ring does, and stays.
  resize(ring, 2000);
  const int32_t grown = ring.getTotal();
  EXPECT_GT(grown, reserved);
  resize(ring, 10);
  EXPECT_EQ(ring.getTotal(), grown);
  expectHistory(ring);
}

} // namespace
} // namespace orv
