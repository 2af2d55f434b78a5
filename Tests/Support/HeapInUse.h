#pragma once

// The bytes the process holds from the system heap, for tests that check
// that repeated work gives back what it takes.

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer runtime (gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace orv::test {

// Under a sanitizer its allocator's count (the sanitizers replace malloc,
// so mallinfo2 would see nothing); otherwise glibc's, arenas and mapped
// blocks together.
inline int64_t heapBytesInUse() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return int64_t(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return int64_t(info.uordblks + info.hblkhd);
#endif
}

} // namespace orv::test
