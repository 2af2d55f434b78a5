#include "Core/CGlobalSeed.h"

#include <sys/time.h>

#include <cstdlib>

#include "Core/CStartTime.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

constinit CGlobalSeed gSeed;

// The splitmix64 finaliser.
uint64_t mix(uint64_t x) noexcept {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

} // namespace

void initGlobalSeed() noexcept {
  plat::CSpinLockGuard guard(gSeed.lock);
  if (gSeed.block == nullptr)
    gSeed.block = static_cast<uint8_t*>(std::malloc(1));
  timeval now{};
  gettimeofday(&now, nullptr);
  volatile uint8_t onStack = 0;
  uint64_t value = mix(uint64_t(now.tv_sec));
  value = mix(value ^ uint64_t(now.tv_usec));
  value = mix(value ^ reinterpret_cast<uintptr_t>(gSeed.block));
  value = mix(value ^ reinterpret_cast<uintptr_t>(&gSeed));
  value = mix(value ^ reinterpret_cast<uintptr_t>(&onStack));
  value = mix(value ^ CStartTime::nanos());
  gSeed.counter = value;
}

void releaseGlobalSeed() noexcept {
  plat::CSpinLockGuard guard(gSeed.lock);
  std::free(gSeed.block);
  gSeed.block = nullptr;
}

uint64_t nextGlobalSeed() noexcept {
  plat::CSpinLockGuard guard(gSeed.lock);
  return ++gSeed.counter;
}

} // namespace orv
