#include "Core/COrvMemAllocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace orv {
namespace {

using A = COrvMemAllocator;

// The test process shares the one static allocator. Tests that look at chunk
// growth use a private record or a class that no other test here touches.
constexpr int kFreshClass = 100;        // ChunkGrowth only
constexpr int kConcurrentRefill = 150;  // ConcurrentRefill only

bool isAligned16(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

TEST(COrvMemAllocator, PooledRequestsTakeTheirClass) {
  struct Case {
    uint64_t n;
    int tag;
  };
  const Case cases[] = {{0, 0},   {1, 0},   {16, 0},    {17, 1},    {32, 1},
                        {33, 2},  {240, 14}, {241, 15}, {4079, 254}, {4080, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    auto* p = static_cast<uint8_t*>(A::allocate(c.n));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(isAligned16(p));
    EXPECT_EQ(A::tagOf(p), c.tag);
    EXPECT_EQ(A::capacity(p), 16u * (c.tag + 1));
    std::memset(p, 0xAB, A::capacity(p));
    EXPECT_EQ(A::tagOf(p), c.tag);  // writing the whole block leaves the tag alone
    A::free(p);
  }
}

TEST(COrvMemAllocator, LargeBlockLayoutAndRelease) {
  const uint64_t sizes[] = {4081, 4096, 5000, 65536 + 3, 1 << 20};
  for (uint64_t n : sizes) {
    SCOPED_TRACE(n);
    auto* p = static_cast<uint8_t*>(A::allocate(n));
    EXPECT_TRUE(isAligned16(p));
    EXPECT_EQ(A::tagOf(p), A::kLargeTag);
    EXPECT_EQ(A::capacity(p), n);
    uint64_t recorded;
    std::memcpy(&recorded, p - 9, 8);
    EXPECT_EQ(recorded, n);

    const unsigned d = p[-10];
    ASSERT_LE(d, 15u);
    uint8_t* raw = p - 10 - d;
    EXPECT_GE(p - raw, 10);
    EXPECT_LE(p - raw, 25);
    for (unsigned i = 0; i <= d; ++i)
      EXPECT_EQ(raw[i], i);
    // raw is what malloc returned (ASan reports a foreign pointer here).
    EXPECT_GE(malloc_usable_size(raw), n + 25);

    std::memset(p, 0x5A, n);
    A::free(p);  // must free raw exactly; ASan checks it
  }
}

TEST(COrvMemAllocator, ClassRecordsFollowTheStride) {
  struct Case {
    uint64_t size, stride, maxChunks;
  };
  const Case cases[] = {{0, 32, 512},     {16, 32, 512},     {17, 32, 512},    {224, 240, 512},
                        {240, 256, 256},  {480, 496, 256},   {496, 512, 64},   {992, 1008, 64},
                        {1008, 1024, 48}, {4080, 4096, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    A::CSizeClass record;
    A::initSizeClass(record, c.size, 7);
    EXPECT_EQ(record.stride, c.stride);
    EXPECT_EQ(record.maxChunkCount, c.maxChunks);
    EXPECT_EQ(record.nextChunkCount, 4u);
    EXPECT_EQ(record.index, 7);
  }
  for (int i = 0; i < A::kClassCount; ++i) {
    const A::CSizeClass& c = A::sizeClass(i);
    ASSERT_EQ(c.index, i);
    ASSERT_EQ(c.stride, 16u * (i + 2));
    ASSERT_EQ(c.maxChunkCount, i <= 13 ? 512u : i <= 29 ? 256u : i <= 61 ? 64u : 48u) << i;
  }
}

// Every chunk of a private record, checked against the layout and the growth rule.
TEST(COrvMemAllocator, RefillGrowsByChunksUpToTheCap) {
  struct Case {
    uint64_t size;
    std::vector<uint64_t> counts;
  };
  const Case cases[] = {
      {16, {4, 6, 9, 14, 22, 35, 56, 91, 147, 238, 386, 627, 627}},
      {240, {4, 6, 9, 14, 22, 35, 56, 91, 147, 238, 386, 386}},
      {496, {4, 6, 9, 14, 22, 35, 56, 91, 91}},
      {4080, {4, 6, 9, 14, 22, 35, 56, 56}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.size);
    A::CSizeClass c;
    A::initSizeClass(c, tc.size, 42);
    std::vector<void*> chunks;
    for (uint64_t count : tc.counts) {
      ASSERT_EQ(c.nextChunkCount, count);
      auto* first = static_cast<uint8_t*>(A::refill(c));
      auto* chunk = static_cast<uint8_t*>(c.chunks);
      void* older;
      std::memcpy(&older, chunk, 8);
      EXPECT_EQ(older, chunks.empty() ? nullptr : chunks.back());
      chunks.push_back(chunk);

      // The caller keeps the first block; the list hands out the rest last first.
      EXPECT_TRUE(isAligned16(first));
      EXPECT_GE(first - chunk, 10);
      EXPECT_LE(first - chunk, 25);
      EXPECT_EQ(first[-1], 42);
      for (uint64_t i = count - 1; i >= 1; --i) {
        auto* b = static_cast<uint8_t*>(c.freeList.pop());
        ASSERT_EQ(b, first + i * c.stride);
        ASSERT_EQ(b[-1], 42);
      }
      EXPECT_EQ(c.freeList.pop(), nullptr);
      // The last block ends inside the chunk.
      EXPECT_LE(first + (count - 1) * c.stride + (c.stride - 16), chunk + c.stride * count + 24);
      std::memset(first, 0, c.stride - 16);
    }
    A::releaseClass(c);  // LeakSanitizer reports any chunk it misses
    EXPECT_EQ(c.chunks, nullptr);
    EXPECT_TRUE(c.freeList.isEmpty());
  }
}

// A class nothing else uses, seen through the public allocate and free.
TEST(COrvMemAllocator, ChunkGrowthOfAFreshClassAndReuse) {
  constexpr uint64_t kSize = 16 * (kFreshClass + 1);
  A::CSizeClass& c = A::sizeClass(kFreshClass);
  ASSERT_EQ(c.chunks, nullptr) << "class used elsewhere in this test program";

  std::vector<uint8_t*> blocks;
  std::vector<void*> chunkAt;  // the chain head after each allocation
  for (int i = 0; i < 11; ++i) {
    blocks.push_back(static_cast<uint8_t*>(A::allocate(kSize)));
    chunkAt.push_back(c.chunks);
    EXPECT_EQ(A::tagOf(blocks.back()), kFreshClass);
  }
  // Allocations 1-4 share the first chunk (4 blocks), 5-10 the second (6), 11 the third (9).
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(chunkAt[i], chunkAt[0]);
  EXPECT_NE(chunkAt[4], chunkAt[3]);
  for (int i = 5; i < 10; ++i)
    EXPECT_EQ(chunkAt[i], chunkAt[4]);
  EXPECT_NE(chunkAt[10], chunkAt[9]);
  EXPECT_EQ(c.nextChunkCount, 14u);

  // Inside a chunk: the kept first block, then the list gives the last blocks first.
  const auto* chunk0 = static_cast<const uint8_t*>(chunkAt[0]);
  EXPECT_LE(blocks[0] - chunk0, 25);
  EXPECT_EQ(blocks[1], blocks[0] + 3 * c.stride);
  EXPECT_EQ(blocks[2], blocks[0] + 2 * c.stride);
  EXPECT_EQ(blocks[3], blocks[0] + 1 * c.stride);

  // All freed: the chunks stay, and the blocks come back last-freed-first.
  for (uint8_t* b : blocks)
    A::free(b);
  EXPECT_EQ(c.chunks, chunkAt[10]);
  for (int i = 10; i >= 0; --i)
    EXPECT_EQ(A::allocate(kSize), blocks[i]) << i;
  EXPECT_EQ(c.chunks, chunkAt[10]);
  EXPECT_EQ(c.nextChunkCount, 14u);
  for (uint8_t* b : blocks)
    A::free(b);
}

TEST(COrvMemAllocator, FreedBlocksComeBackLastFreedFirst) {
  void* a = A::allocate(96);
  void* b = A::allocate(90);
  void* c = A::allocate(81);
  A::free(a);
  A::free(b);
  A::free(c);
  EXPECT_EQ(A::allocate(96), c);
  EXPECT_EQ(A::allocate(96), b);
  EXPECT_EQ(A::allocate(96), a);
  A::free(a);
  A::free(b);
  A::free(c);
}

TEST(COrvMemAllocator, Reallocate) {
  struct Case {
    uint64_t from, to;
    bool same;
  };
  const Case cases[] = {
      {32, 32, true},      {20, 32, true},      {32, 20, false},     {32, 48, false},
      {32, 0, false},      {4080, 4080, true},  {4080, 4081, false}, {5000, 5000, true},
      {5000, 5001, false}, {5000, 4999, false}, {5000, 100, false},  {100, 5000, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.from << " -> " << tc.to);
    auto* p = static_cast<uint8_t*>(A::allocate(tc.from));
    const uint64_t cap = A::capacity(p);
    for (uint64_t i = 0; i < cap; ++i)
      p[i] = uint8_t(i * 7 + 1);

    auto* q = static_cast<uint8_t*>(A::reallocate(p, tc.to));
    EXPECT_EQ(q == p, tc.same);
    EXPECT_TRUE(isAligned16(q));
    if (tc.to > A::kMaxPooled) {
      EXPECT_EQ(A::tagOf(q), A::kLargeTag);
      EXPECT_EQ(A::capacity(q), tc.to);
    } else {
      EXPECT_EQ(A::tagOf(q), A::classIndexOf(tc.to));
    }
    const uint64_t kept = std::min(cap, tc.to);
    for (uint64_t i = 0; i < kept; ++i)
      ASSERT_EQ(q[i], uint8_t(i * 7 + 1)) << i;
    // A moved pooled block is back on its own class's list.
    if (!tc.same && cap <= A::kMaxPooled) {
      void* again = A::allocate(cap);
      EXPECT_EQ(again, p);
      A::free(again);
    }
    A::free(q);
  }
}

TEST(COrvMemAllocator, ReallocateEdges) {
  void* p = A::reallocate(nullptr, 40);
  EXPECT_EQ(A::tagOf(p), 2);
  void* q = A::reallocate(p, 0);  // a new 16-byte block, never a bare free
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, p);
  EXPECT_EQ(A::capacity(q), 16u);
  A::free(q);
}

struct CPooled : COrvMemAllocator {
  explicit CPooled(int* d) : destroyed(d) {}
  ~CPooled() { ++*destroyed; }
  int* destroyed;
  char payload[40];
};

struct CPlain {
  explicit CPlain(int* d) : destroyed(d) {}
  ~CPlain() { ++*destroyed; }
  int* destroyed;
  char payload[70];
};

TEST(COrvMemAllocator, ObjectsComeFromThePool) {
  static_assert(sizeof(CPooled) == 48);  // the base adds nothing
  int destroyed = 0;
  CPooled* a = new CPooled(&destroyed);
  EXPECT_EQ(A::tagOf(a), A::classIndexOf(sizeof(CPooled)));
  delete a;
  EXPECT_EQ(destroyed, 1);

  CPlain* b = orvNew<CPlain>(&destroyed);
  EXPECT_EQ(A::tagOf(b), A::classIndexOf(sizeof(CPlain)));
  orvDelete(b);
  orvDelete<CPlain>(nullptr);
  EXPECT_EQ(destroyed, 2);
}

TEST(COrvMemAllocator, ZlibCallbacks) {
  void* p = A::zlibAlloc(nullptr, 30, 100);
  EXPECT_GE(A::capacity(p), 3000u);
  std::memset(p, 1, 3000);
  A::zlibFree(nullptr, p);
  A::zlibFree(nullptr, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// Pooled blocks live inside chunks that ASan sees as one allocation; the pool
// poisons free blocks and the gap after each block itself.
TEST(COrvMemAllocatorDeathTest, AddressSanitizerSeesPooledBlocks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile uint8_t*>(A::allocate(40));
        A::free(const_cast<uint8_t*>(p));
        p[20] = 1;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        auto* p = static_cast<volatile uint8_t*>(A::allocate(40));
        p[48] = 1;  // one past the 48-byte capacity
      },
      "use-after-poison");
  // A reused block is fully writable again, and its link word stays readable while free.
  auto* p = static_cast<uint8_t*>(A::allocate(40));
  A::free(p);
  EXPECT_EQ(A::tagOf(p), 2);
  void* link;
  std::memcpy(&link, p, 8);
  auto* q = static_cast<uint8_t*>(A::allocate(48));
  EXPECT_EQ(q, p);
  std::memset(q, 0, 48);
  A::free(q);
}
#endif

// Threads that find a fresh class empty at once: all blocks stay distinct.
TEST(COrvMemAllocator, ConcurrentRefill) {
  constexpr uint64_t kSize = 16 * (kConcurrentRefill + 1);
  constexpr int kThreads = 8, kEach = 300;
  ASSERT_EQ(A::sizeClass(kConcurrentRefill).chunks, nullptr);
  std::vector<std::vector<void*>> got(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kEach; ++i) {
        auto* b = static_cast<uint64_t*>(A::allocate(kSize));
        b[0] = uint64_t(t);
        got[t].push_back(b);
      }
    });
  for (auto& th : threads)
    th.join();
  std::vector<void*> all;
  for (int t = 0; t < kThreads; ++t)
    for (void* b : got[t]) {
      EXPECT_EQ(*static_cast<uint64_t*>(b), uint64_t(t));
      EXPECT_EQ(A::tagOf(b), kConcurrentRefill);
      all.push_back(b);
    }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (void* b : all)
    A::free(b);
}

// Eight threads, 10^6 allocate/free pairs in all, across every class and some
// large blocks; some blocks change hands between threads. Each held block is
// stamped with its holder and a serial, and checked before it is let go.
class CStress {
public:
  static constexpr int kThreads = 8;
  static constexpr int kAllocsPerThread = 1000000 / kThreads;
  static constexpr int kSlots = 48;
  static constexpr int kShared = 16;

  void run() {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([this, t] { worker(t); });
    for (auto& th : threads)
      th.join();
    for (auto& s : shared_)
      if (void* b = s.exchange(nullptr)) {
        checkHandedOver(b);
        A::free(b);
      }
    EXPECT_EQ(allocs_.load(), uint64_t(kThreads) * kAllocsPerThread);
    EXPECT_EQ(failures_.load(), 0u);
  }

private:
  struct Held {
    uint64_t* block = nullptr;
    uint64_t stamp = 0;
  };

  static uint64_t next(uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }

  static void stamp(uint64_t* b, uint64_t value) {
    const uint64_t cap = A::capacity(b);
    b[0] = value;
    b[1] = ~value;
    if (cap >= 32)
      b[cap / 8 - 1] = value;
  }

  static bool stampIs(const uint64_t* b, uint64_t value) {
    const uint64_t cap = A::capacity(b);
    return b[0] == value && b[1] == ~value && (cap < 32 || b[cap / 8 - 1] == value);
  }

  void checkHandedOver(void* p) {
    auto* b = static_cast<uint64_t*>(p);
    if (!stampIs(b, b[0]) || (b[0] >> 48) >= kThreads)
      failures_.fetch_add(1);
  }

  void worker(int t) {
    uint64_t rng = 0x9E3779B97F4A7C15ull * uint64_t(t + 1);
    uint64_t serial = 0;
    uint64_t failures = 0;
    Held slots[kSlots];
    int allocs = 0;
    const auto take = [&](Held& h, uint64_t* b) {
      h.block = b;
      h.stamp = (uint64_t(t) << 48) | ++serial;
      stamp(b, h.stamp);
    };
    while (allocs < kAllocsPerThread) {
      const uint64_t r = next(rng);
      Held& h = slots[r % kSlots];
      if (h.block == nullptr) {
        const uint64_t n = (r >> 8) % 128 == 0 ? 4081 + (r >> 16) % 12000 : 1 + (r >> 16) % 4080;
        auto* b = static_cast<uint64_t*>(A::allocate(n));
        if (!isAligned16(b) || A::capacity(b) < n)
          ++failures;
        take(h, b);
        ++allocs;
        continue;
      }
      if (!stampIs(h.block, h.stamp))
        ++failures;
      if ((r >> 8) % 8 == 0) {
        // Hand the block over and take whatever another thread left there.
        void* other = shared_[(r >> 16) % kShared].exchange(h.block, std::memory_order_acq_rel);
        h.block = nullptr;
        if (other) {
          checkHandedOver(other);
          take(h, static_cast<uint64_t*>(other));
        }
      } else {
        A::free(h.block);
        h.block = nullptr;
      }
    }
    for (Held& h : slots)
      if (h.block) {
        if (!stampIs(h.block, h.stamp))
          ++failures;
        A::free(h.block);
      }
    allocs_.fetch_add(uint64_t(allocs));
    failures_.fetch_add(failures);
  }

  std::atomic<void*> shared_[kShared] = {};
  std::atomic<uint64_t> allocs_{0};
  std::atomic<uint64_t> failures_{0};
};

TEST(COrvMemAllocator, StressEightThreads) {
  CStress().run();
}

} // namespace
} // namespace orv
