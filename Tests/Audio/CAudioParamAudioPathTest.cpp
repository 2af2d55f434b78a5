// The audio thread's turn (taking the pending list, applying it, freeing it)
// must not reach the system heap once the pools are warm. This executable
// counts every malloc while the flag is up: through the sanitizer's hooks in
// the AddressSanitizer and ThreadSanitizer builds (their allocators replace
// the C library's, so wrapping it would bypass them), by wrapping the C
// library's allocator otherwise.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamSubscriber.h"
#include "Audio/CAudioParamTestSupport.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int64_t> gAllocations{0};

void countAllocation() noexcept {
  if (gCounting.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer runtime (gcc ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {
void onMalloc(const volatile void*, size_t) { countAllocation(); }
void onFree(const volatile void*) {}
const bool gHooked = [] {
  __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
  return true;
}();
} // namespace
#else
extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t n);
void* __libc_memalign(size_t alignment, size_t n);
void __libc_free(void* p);

void* malloc(size_t n) {
  countAllocation();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  countAllocation();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  countAllocation();
  return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  countAllocation();
  return __libc_memalign(alignment, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace orv {
namespace {

using test::change;
using test::CollectorTest;
using test::floatFormat;
using test::stringFormat;

class CAudioParamAudioPathTest : public CollectorTest {};

TEST_F(CAudioParamAudioPathTest, TakingAndApplyingChangesAllocatesNothingAfterWarmUp) {
  CAudioParam* gains = makeParam("plugin.gains", floatFormat(), {{0, 0, 0, 0}, {0, 0, 0, 0}});
  CAudioParam* pairs = makeParam("plugin.pairs", floatFormat(2), {{0, 0, 0, 0, 0, 0}});
  CAudioParam* names = makeParam("plugin.names", stringFormat(), {}, {{"a", "b"}});
  uint8_t dirty = 0;
  uint32_t masks[3] = {0, 0, 0};
  CAudioParamSubscriber* subs[3] = {
      gains->subscribe(nullptr, &dirty, &masks[0], -1, -1),
      pairs->subscribe(nullptr, &dirty, &masks[1], 0, 2),
      names->subscribe(nullptr, &dirty, &masks[2], 0, -1),
  };

  // One block's worth of main-thread writes: several groups, a run that
  // grows a group, a whole-storage change, text.
  auto write = [&](int round) {
    const std::vector<double> a{double(round), 1, 2, 3};
    const std::vector<double> b{double(round)};
    const std::vector<double> c{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    gains->setValues(change(0, 0, a, true, floatFormat()), nullptr, {});
    gains->setValues(change(1, 2, b, false, floatFormat()), nullptr, {});
    pairs->setValues(change(0, 0, c, true, floatFormat(2)), nullptr, {});
    if (round % 3 == 0)
      gains->setValues(change(CAudioParamChange::kWholeStorage, 0, a, true, floatFormat()), nullptr, {});
    names->setString(0, round % 4, CString(("name " + std::to_string(round)).c_str()), nullptr, nullptr, {});
  };
  auto audioTurn = [&] {
    // A parameter lock tried on the audio side costs nothing either.
    CAudioParam::CLock tried;
    EXPECT_TRUE(tried.tryAcquire(gains));
    tried.unlock();
    CAudioParamChangeList* list = collector->takePending();
    if (list != nullptr) {
      collector->applyChanges(*list);
      CAudioParamCollector::releaseList(list);
    }
    dirty = 0;
    masks[0] = masks[1] = masks[2] = 0;
  };

  for (const bool active : {false, true}) {
    env->setActive(active);
    for (int round = 0; round < 64; ++round) {
      write(round);
      audioTurn();
    }
    int64_t total = 0;
    for (int round = 0; round < 64; ++round) {
      write(round);
      gAllocations.store(0);
      gCounting.store(true);
      audioTurn();
      gCounting.store(false);
      total += gAllocations.load();
    }
    EXPECT_EQ(total, 0) << (active ? "active" : "inactive");
  }
  // The counter itself works.
  gAllocations.store(0);
  gCounting.store(true);
  std::vector<int>* probe = new std::vector<int>(100);
  gCounting.store(false);
  delete probe;
  EXPECT_GT(gAllocations.load(), 0);

  gains->unsubscribe(subs[0]);
  pairs->unsubscribe(subs[1]);
  names->unsubscribe(subs[2]);
}

} // namespace
} // namespace orv
