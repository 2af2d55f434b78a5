#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CPagedTable.h"
#include "Support/CAllocationWatch.h"

namespace orv {
namespace {

using CHeader = CAudioBufferPool::CHeader;

TEST(AudioBufferPoolTest, RequestsGoToTheirSizeClass) {
  struct Case {
    int64_t bytes;
    int32_t list;
    int32_t capacity;
  };
  const Case cases[] = {
      {8, 0, 512},      {512, 0, 512},         {513, 1, 1024},   {4096, 7, 4096},
      {8192, 15, 8192}, {65536, 127, 65536},   {65537, 128, 65537},
  };
  CAudioBufferPool pool;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    double* b = pool.get(c.bytes);
    ASSERT_NE(b, nullptr);
    const CHeader* h = CAudioBufferPool::headerOf(b);
    EXPECT_EQ(h->sizeClass, c.list);
    EXPECT_EQ(h->capacity, c.capacity);
    EXPECT_EQ(h->refCount, 1);
    EXPECT_EQ(h->pool, &pool);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // The whole capacity is usable.
    for (int32_t i = 0; i < c.capacity / 8; ++i)
      b[i] = double(i);
    CAudioBufferPool::release(b);
    EXPECT_EQ(pool.firstFree(c.list), b);
  }
}

TEST(AudioBufferPoolTest, ReleasedBuffersComeBackAndReferencesCount) {
  CAudioBufferPool pool;
  double* a = pool.get(4096);
  CAudioBufferPool::release(a);
  EXPECT_EQ(pool.get(4096), a);
  EXPECT_EQ(pool.freeCount(7), 0);

  // Two holders: the first release keeps it, the second returns it.
  CAudioBufferPool::addRef(a);
  EXPECT_EQ(CAudioBufferPool::headerOf(a)->refCount, 2);
  CAudioBufferPool::release(a);
  EXPECT_EQ(CAudioBufferPool::headerOf(a)->refCount, 1);
  EXPECT_EQ(pool.freeCount(7), 0);
  CAudioBufferPool::release(a);
  EXPECT_EQ(pool.freeCount(7), 1);
  EXPECT_EQ(CAudioBufferPool::headerOf(a)->refCount, 1);

  // Last in, first out.
  double* b = pool.get(4000);
  double* c = pool.get(4000);
  CAudioBufferPool::release(b);
  CAudioBufferPool::release(c);
  EXPECT_EQ(pool.get(4096), c);
  EXPECT_EQ(pool.get(4096), b);
  CAudioBufferPool::release(b);
  CAudioBufferPool::release(c);
}

TEST(AudioBufferPoolTest, OnlyTheFirstLargeBufferIsTried) {
  CAudioBufferPool pool;
  double* big = pool.get(200000);
  double* small = pool.get(100000);
  CAudioBufferPool::release(big);
  CAudioBufferPool::release(small); // first on the list now
  // Fits the first: reused.
  double* reused = pool.get(90000);
  EXPECT_EQ(reused, small);
  EXPECT_EQ(CAudioBufferPool::headerOf(reused)->capacity, 100000);
  CAudioBufferPool::release(reused);
  // Larger than the first: that one is freed and a new one made, although
  // a bigger one waits further down.
  double* fresh = pool.get(150000);
  EXPECT_NE(fresh, big);
  EXPECT_EQ(CAudioBufferPool::headerOf(fresh)->capacity, 150000);
  EXPECT_EQ(pool.freeCount(CAudioBufferPool::kLargeList), 1);
  EXPECT_EQ(pool.firstFree(CAudioBufferPool::kLargeList), big);
  CAudioBufferPool::release(fresh);
}

TEST(AudioBufferPoolTest, ReservedBuffersServeWithoutTheHeap) {
  CAudioBufferPool pool;
  pool.reserve(4096, 3);
  pool.reserve(8192, 2);
  pool.reserve(4096, 2); // already holds more
  EXPECT_EQ(pool.freeCount(7), 3);
  EXPECT_EQ(pool.freeCount(15), 2);
  double* got[5];
  {
    test::CAllocationWatch watch;
    for (int round = 0; round < 100; ++round) {
      for (int i = 0; i < 3; ++i)
        got[i] = pool.get(4096);
      got[3] = pool.get(8192);
      got[4] = pool.get(8000);
      for (double* b : got)
        CAudioBufferPool::release(b);
    }
    if (test::CAllocationWatch::available()) {
      EXPECT_EQ(watch.count(), 0);
    }
  }
  EXPECT_EQ(pool.freeCount(7), 3);
}

TEST(AudioBufferPoolTest, BlockBuffersLendToShorterRequests) {
  CAudioBufferPool pool;
  pool.reserve(4096, 2);
  pool.reserve(65536, 1);
  {
    test::CAllocationWatch watch;
    // Any block length up to 512 samples takes the 512-sample buffers.
    for (int32_t samples : {1, 63, 64, 65, 200, 511}) {
      double* a = pool.getSamples(samples);
      double* b = pool.getSamples(samples);
      EXPECT_EQ(CAudioBufferPool::headerOf(a)->sizeClass, 7);
      EXPECT_EQ(CAudioBufferPool::headerOf(a)->capacity, 4096);
      CAudioBufferPool::release(a);
      CAudioBufferPool::release(b);
      // Back on their own list.
      EXPECT_EQ(pool.freeCount(7), 2);
    }
    if (test::CAllocationWatch::available()) {
      EXPECT_EQ(watch.count(), 0);
    }
  }
  // A delay page never lends, and a third block buffer is made.
  double* a = pool.getSamples(512);
  double* b = pool.getSamples(512);
  double* c = pool.getSamples(100);
  EXPECT_EQ(CAudioBufferPool::headerOf(c)->capacity, 1024);
  EXPECT_EQ(pool.freeCount(127), 1);
  for (double* x : {a, b, c})
    CAudioBufferPool::release(x);
  EXPECT_EQ(pool.freeCount(1), 1);
}

// Each request takes its own list first, then the smallest larger lending
// list that holds a buffer, as the lists empty and fill again.
TEST(AudioBufferPoolTest, LendingTakesTheSmallestLargerList) {
  CAudioBufferPool pool;
  pool.reserve(3 * 512, 1);
  pool.reserve(6 * 512, 2);
  pool.reserve(1024 * 8, 1);
  const struct {
    int32_t samples;
    int32_t list;
  } steps[] = {{10, 2}, {10, 5}, {300, 5}, {10, -1}, {200, -1}};
  std::vector<double*> held;
  for (const auto& step : steps) {
    double* b = pool.getSamples(step.samples);
    held.push_back(b);
    const int32_t own = CAudioBufferPool::listOf(int64_t(step.samples) * 8);
    // -1: nothing to lend, a new buffer of the request's own list.
    EXPECT_EQ(CAudioBufferPool::headerOf(b)->sizeClass, step.list >= 0 ? step.list : own)
        << step.samples << " samples";
  }
  // The delay page's list (15) never lends.
  EXPECT_EQ(pool.freeCount(15), 1);
  for (double* b : held)
    CAudioBufferPool::release(b);
  EXPECT_EQ(pool.freeCount(0), 1);
  EXPECT_EQ(pool.freeCount(2), 1);
  EXPECT_EQ(pool.freeCount(5), 2);
  // A buffer back on its own list serves its own size again.
  EXPECT_EQ(CAudioBufferPool::headerOf(pool.getSamples(10))->sizeClass, 0);
}

class CountedWorkspace : public CDCDAWContextWorkspace {
public:
  explicit CountedWorkspace(std::vector<int>* log, int id) : log(log), id(id) {}
  ~CountedWorkspace() override { log->push_back(id); }
  std::vector<int>* log;
  int id;
};

TEST(PagedTableTest, RowsWorkspacesAndRecords) {
  std::vector<int> destroyed;
  {
    CPagedTable table;
    CAudioBufferPool* p0 = table.getRow(0);
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(table.getRow(0), p0);
    CAudioBufferPool* p3 = table.getRow(3);
    EXPECT_EQ(table.getRowCount(), 4);
    EXPECT_NE(p3, p0);
    EXPECT_EQ(table.getRow(3), p3);
    // Buffers waiting on a row's lists go with the table.
    double* b = p3->get(70000);
    CAudioBufferPool::release(b);
    CAudioBufferPool::release(p0->get(100));

    EXPECT_EQ(table.findWorkspace(65520), nullptr);
    table.setWorkspace(65520, new CountedWorkspace(&destroyed, 1));
    table.setWorkspace(7, new CountedWorkspace(&destroyed, 2));
    EXPECT_EQ(static_cast<CountedWorkspace*>(table.findWorkspace(65520))->id, 1);
    table.setWorkspace(65520, new CountedWorkspace(&destroyed, 3));
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(static_cast<CountedWorkspace*>(table.findWorkspace(65520))->id, 3);

    auto* record = static_cast<double*>(table.addRecord(64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
    record[7] = 1.0;
    (void)table.addRecord(5000);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace orv
