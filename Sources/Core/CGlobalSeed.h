#pragma once

#include <cstdint>

#include "Platform/CSpinLock.h"

namespace orv {

// The process seed: a counter started from a mix of the time of day and of
// addresses that differ between loads of the module. Plug-in instances and
// audio modules derive their generator states from its values.
struct CGlobalSeed {
  plat::CSpinLock lock;
  uint64_t counter = 0;
  // One heap byte kept while the module is loaded; its address is mixed in.
  uint8_t* block = nullptr;
};

// Sets the counter's start value (static initialisation; again in tests).
void initGlobalSeed() noexcept;
// Frees the heap byte (unload).
void releaseGlobalSeed() noexcept;
// Increments the counter under the lock and returns the new value; any thread.
uint64_t nextGlobalSeed() noexcept;

} // namespace orv
