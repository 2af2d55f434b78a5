#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"

namespace orv::fuzz {

// Stops the run with a message when an invariant of the target fails.
inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%sFuzz: %s\n", ORV_FUZZ_NAME, what);
    std::abort();
  }
}

// A memory reader seen only as a stream without a position.
class CPlainReader : public CInputStream {
public:
  CPlainReader(const uint8_t* data, int32_t size) : inner(data, size) {}
  CError* read(void* dest, int32_t count) noexcept override { return inner.read(dest, count); }
  CMemoryReader inner;
};

} // namespace orv::fuzz
