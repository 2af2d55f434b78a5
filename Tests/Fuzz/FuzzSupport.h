#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// One T for the whole run: made at the first call, destroyed at exit.
template <class T>
T& lasting() {
  static T* made = [] {
    auto* p = new T();
    std::atexit([] { delete made; });
    return p;
  }();
  return *made;
}

// After a state was accepted: the instance's state saves and loads back to
// the same bytes, and the run's first state loads again. getState answers
// the bytes, setState(bytes) whether they were taken.
template <class TGet, class TSet>
void checkStateRoundTrip(TGet getState, TSet setState, const std::vector<uint8_t>& initial) {
  const std::vector<uint8_t> state = getState();
  check(setState(state), "the saved state does not load");
  check(getState() == state, "the state changed in a round trip");
  check(setState(initial), "the first state does not load again");
}

// A memory reader seen only as a stream without a position.
class CPlainReader : public CInputStream {
public:
  CPlainReader(const uint8_t* data, int32_t size) : inner(data, size) {}
  CError* read(void* dest, int32_t count) noexcept override { return inner.read(dest, count); }
  CMemoryReader inner;
};

} // namespace orv::fuzz
