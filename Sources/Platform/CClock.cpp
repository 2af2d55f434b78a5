#include "Platform/CClock.h"

#include <atomic>
#include <time.h>

namespace orv::plat {

namespace {
std::atomic<CClock::Source> gSource{nullptr};
}

uint64_t CClock::systemNanos() noexcept {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint64_t CClock::nowNanos() noexcept {
  Source s = gSource.load(std::memory_order_acquire);
  return s ? s() : systemNanos();
}

CClock::Source CClock::setSource(Source source) noexcept {
  return gSource.exchange(source, std::memory_order_acq_rel);
}

} // namespace orv::plat
