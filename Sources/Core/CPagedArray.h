#pragma once

#include <bit>
#include <cstdint>

#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

// An array of pages of P elements each; an element never moves while its page
// exists. The page table is a CArray<T*> whose count is the page count. The
// array neither constructs nor destroys elements: its users treat the slots
// as plain records and keep their own free lists through them.
template <class T, int P>
class CPagedArray {
  static_assert(P > 0 && (P & (P - 1)) == 0, "the page size is a power of two");
  static_assert(alignof(T) <= 16, "pool blocks are 16-byte aligned");
  static constexpr int kShift = std::countr_zero(unsigned(P));

public:
  static constexpr int kPageSize = P;

  CPagedArray() noexcept {}
  CPagedArray(const CPagedArray&) = delete;
  CPagedArray& operator=(const CPagedArray&) = delete;
  ~CPagedArray();

  // Makes the capacity the smallest multiple of P that is at least n, adding
  // or freeing whole pages at the end. New pages are not cleared.
  void resize(int32_t n);

  int32_t capacity() const noexcept { return capacity_; }
  int32_t pageCount() const noexcept { return table_.count(); }
  // The page table (for inspection).
  const CArray<T*>& pageTable() const noexcept { return table_; }

  // Element index (not checked against the capacity).
  T& operator[](int32_t index) noexcept { return pages_[index >> kShift][index & (P - 1)]; }
  const T& operator[](int32_t index) const noexcept {
    return pages_[index >> kShift][index & (P - 1)];
  }

private:
  int32_t capacity_ = 0;
  T** pages_ = nullptr;
  CArray<T*> table_;
};

template <class T, int P>
__attribute__((noinline)) void CPagedArray<T, P>::resize(int32_t n) {
  // Counted in 64 bits so that the capacity stays within int32.
  int64_t w = (int64_t(n) + (P - 1)) >> kShift;
  constexpr int64_t kMaxPages = INT32_MAX >> kShift;
  const int32_t wanted = w < 0 ? 0 : w > kMaxPages ? int32_t(kMaxPages) : int32_t(w);
  while (table_.count() > wanted) {
    T* page = table_.last();
    table_.setCount(table_.count() - 1);
    COrvMemAllocator::free(page);
  }
  if (table_.capacity() < wanted)
    table_.setCapacity(arrayGrowCapacity(table_.capacity(), wanted));
  pages_ = table_.items();
  while (table_.count() < wanted)
    table_.add(static_cast<T*>(COrvMemAllocator::allocate(uint64_t(P) * sizeof(T))));
  capacity_ = table_.count() * P;
}

template <class T, int P>
CPagedArray<T, P>::~CPagedArray() {
  while (table_.count() > 0) {
    T* page = table_.last();
    table_.setCount(table_.count() - 1);
    COrvMemAllocator::free(page);
  }
}

} // namespace orv
