#include "Platform/CProcessorCount.h"

#include <unistd.h>

#include <atomic>

namespace orv::plat {

namespace {

std::atomic<int32_t> gMeasured{0};
std::atomic<int32_t> gOverride{0};

int32_t readOnline() noexcept {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (count < 1)
    return 1;
  return count > INT32_MAX ? INT32_MAX : int32_t(count);
}

// Read among the first initialisers, with the start time. An earlier
// caller (another library's initialiser) reads it then instead.
class CReadAtLoad {
public:
  CReadAtLoad() noexcept { CProcessorCount::measured(); }
};

__attribute__((init_priority(101))) CReadAtLoad gReadAtLoad;

} // namespace

int32_t CProcessorCount::measured() noexcept {
  int32_t count = gMeasured.load(std::memory_order_acquire);
  if (count == 0) {
    int32_t expected = 0;
    const int32_t read = readOnline();
    count = gMeasured.compare_exchange_strong(expected, read, std::memory_order_acq_rel) ? read : expected;
  }
  return count;
}

int32_t CProcessorCount::online() noexcept {
  const int32_t forced = gOverride.load(std::memory_order_acquire);
  return forced > 0 ? forced : measured();
}

int32_t CProcessorCount::setOverride(int32_t count) noexcept {
  return gOverride.exchange(count > 0 ? count : 0, std::memory_order_acq_rel);
}

} // namespace orv::plat
