#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Core/COrvMemAllocator.h"

namespace orv {

// The capacity an array grows to when it needs room for `needed` elements:
// capacity + capacity * 10 / 16 + 1, repeated until it is at least `needed`.
// From 0: 1, 2, 4, 7, 12, 20, 33, 54, 88, 144, 235, 382, ...
inline int32_t arrayGrowCapacity(int32_t capacity, int32_t needed) noexcept {
  int64_t c = capacity < 0 ? 0 : capacity;
  while (c < needed)
    c += c * 10 / 16 + 1;
  return c > INT32_MAX ? INT32_MAX : int32_t(c);
}

// Default number of inline elements: 64 bytes' worth, at least one.
template <class T>
inline constexpr int kArrayInlineCount = sizeof(T) >= 64 ? 1 : int(64 / sizeof(T));

// A growable array with room for N elements inside the object; larger storage
// comes from the pool. Once the array has moved to a pool block it keeps one
// until it is destroyed.
//
// Trivially copyable elements are moved by copying bytes (memcpy, memmove,
// reallocate) and are neither constructed nor destroyed by the array; setCount
// leaves new elements for the caller to fill. Other element types are
// constructed, moved and destroyed element by element, so their lifetime is
// kept exactly.
template <class T, int N = kArrayInlineCount<T>>
class CArray {
  static_assert(N >= 1, "an array needs at least one inline element");
  static_assert(alignof(T) <= 16, "pool blocks are 16-byte aligned");

public:
  using value_type = T;
  static constexpr int kInlineCount = N;

  CArray() noexcept {}
  CArray(const CArray& other);
  CArray(CArray&& other) noexcept;
  CArray& operator=(const CArray& other);
  CArray& operator=(CArray&& other) noexcept;
  ~CArray();

  int32_t count() const noexcept { return count_; }
  int32_t capacity() const noexcept { return capacity_; }
  bool isEmpty() const noexcept { return count_ == 0; }
  // Whether the storage is the inline elements (false before the first growth).
  bool isInline() const noexcept { return items_ == inlineItems(); }

  T* items() noexcept { return items_; }
  const T* items() const noexcept { return items_; }
  T& operator[](int32_t index) noexcept { return items_[index]; }
  const T& operator[](int32_t index) const noexcept { return items_[index]; }
  T& last() noexcept { return items_[count_ - 1]; }
  const T& last() const noexcept { return items_[count_ - 1]; }

  T* begin() noexcept { return items_; }
  T* end() noexcept { return items_ + count_; }
  const T* begin() const noexcept { return items_; }
  const T* end() const noexcept { return items_ + count_; }

  // Changes the storage to hold n elements, keeping those that fit.
  // Callers never lower the capacity below count.
  void setCapacity(int32_t n);

  // Appends a copy of value, growing first when full.
  T& add(const T& value);
  T& add(T&& value);
  // Inserts a copy of value at index (0..count), moving the later elements up.
  T& insertAt(int32_t index, const T& value);
  // Removes the element at index, moving the later elements down.
  void removeAt(int32_t index);
  // Makes count n, growing the capacity by the growth rule when needed.
  void setCount(int32_t n);
  // count = 0; the storage is kept.
  void clear() noexcept { shrinkTo(0); }
  // The index of the first element equal to value, or -1.
  int32_t indexOf(const T& value) const;

protected:
  static constexpr bool kByteMoved = std::is_trivially_copyable_v<T>;

  T* inlineItems() noexcept { return reinterpret_cast<T*>(inline_); }
  const T* inlineItems() const noexcept { return reinterpret_cast<const T*>(inline_); }
  bool ownsBlock() const noexcept { return items_ != nullptr && items_ != inlineItems(); }
  bool contains(const T* p) const noexcept {
    auto a = reinterpret_cast<uintptr_t>(p);
    auto b = reinterpret_cast<uintptr_t>(items_);
    return items_ != nullptr && a >= b && a < b + uintptr_t(count_) * sizeof(T);
  }
  void growForOneMore() {
    setCapacity(arrayGrowCapacity(capacity_, count_ + 1));
  }
  void shrinkTo(int32_t n) noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (int32_t i = count_ - 1; i >= n; --i)
        items_[i].~T();
    }
    count_ = n;
  }
  // Moves count elements from `from` into uninitialised `to`; `from` ends up
  // without live elements.
  static void relocate(T* to, T* from, int32_t count) noexcept {
    if constexpr (kByteMoved) {
      if (count > 0)
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), size_t(count) * sizeof(T));
    } else {
      for (int32_t i = 0; i < count; ++i) {
        ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
        from[i].~T();
      }
    }
  }
  // Makes this array a new empty one; frees its block. Elements must be gone.
  void releaseStorage() noexcept {
    if (ownsBlock())
      COrvMemAllocator::free(items_);
    capacity_ = 0;
    items_ = nullptr;
    count_ = 0;
  }
  // Takes over other's storage (or relocates its inline elements); other is
  // left empty. This array must have no storage.
  void takeFrom(CArray& other) noexcept;

  int32_t capacity_ = 0;
  T* items_ = nullptr;
  alignas(T) unsigned char inline_[N * sizeof(T)];
  int32_t count_ = 0;
};

template <class T, int N>
__attribute__((noinline)) void CArray<T, N>::setCapacity(int32_t n) {
  if (n < 0)
    n = 0;
  if (count_ > n)
    shrinkTo(n);
  const uint64_t bytes = uint64_t(n) * sizeof(T);
  T* const inl = inlineItems();
  if (items_ == nullptr) {
    items_ = n <= N ? inl : static_cast<T*>(COrvMemAllocator::allocate(bytes));
  } else if (items_ == inl) {
    if (n > N) {
      auto* block = static_cast<T*>(COrvMemAllocator::allocate(bytes));
      relocate(block, inl, count_);
      items_ = block;
    }
  } else if constexpr (kByteMoved) {
    items_ = static_cast<T*>(COrvMemAllocator::reallocate(items_, bytes));
  } else if (bytes != COrvMemAllocator::capacity(items_)) {
    auto* block = static_cast<T*>(COrvMemAllocator::allocate(bytes));
    relocate(block, items_, count_);
    COrvMemAllocator::free(items_);
    items_ = block;
  }
  capacity_ = n;
}

template <class T, int N>
CArray<T, N>::CArray(const CArray& other) {
  if (other.count_ == 0)
    return;
  setCapacity(other.count_);
  if constexpr (kByteMoved) {
    std::memcpy(static_cast<void*>(items_), static_cast<const void*>(other.items_),
                size_t(other.count_) * sizeof(T));
  } else {
    for (int32_t i = 0; i < other.count_; ++i)
      ::new (static_cast<void*>(items_ + i)) T(other.items_[i]);
  }
  count_ = other.count_;
}

template <class T, int N>
void CArray<T, N>::takeFrom(CArray& other) noexcept {
  if (other.ownsBlock()) {
    capacity_ = other.capacity_;
    items_ = other.items_;
    count_ = other.count_;
    other.capacity_ = 0;
    other.items_ = nullptr;
    other.count_ = 0;
  } else if (other.items_ != nullptr) {
    capacity_ = other.capacity_;
    items_ = inlineItems();
    relocate(items_, other.items_, other.count_);
    count_ = other.count_;
    other.count_ = 0;
  }
}

template <class T, int N>
CArray<T, N>::CArray(CArray&& other) noexcept {
  takeFrom(other);
}

template <class T, int N>
CArray<T, N>& CArray<T, N>::operator=(const CArray& other) {
  if (this == &other)
    return *this;
  shrinkTo(0);
  if (capacity_ < other.count_)
    setCapacity(arrayGrowCapacity(capacity_, other.count_));
  if constexpr (kByteMoved) {
    if (other.count_ > 0)
      std::memcpy(static_cast<void*>(items_), static_cast<const void*>(other.items_),
                  size_t(other.count_) * sizeof(T));
  } else {
    for (int32_t i = 0; i < other.count_; ++i)
      ::new (static_cast<void*>(items_ + i)) T(other.items_[i]);
  }
  count_ = other.count_;
  return *this;
}

template <class T, int N>
CArray<T, N>& CArray<T, N>::operator=(CArray&& other) noexcept {
  if (this == &other)
    return *this;
  shrinkTo(0);
  releaseStorage();
  takeFrom(other);
  return *this;
}

template <class T, int N>
CArray<T, N>::~CArray() {
  shrinkTo(0);
  if (ownsBlock())
    COrvMemAllocator::free(items_);
}

template <class T, int N>
T& CArray<T, N>::add(const T& value) {
  if (count_ == capacity_) {
    if (contains(std::addressof(value))) {
      T copy(value);
      growForOneMore();
      return add(std::move(copy));
    }
    growForOneMore();
  }
  T* slot = items_ + count_;
  ::new (static_cast<void*>(slot)) T(value);
  ++count_;
  return *slot;
}

template <class T, int N>
T& CArray<T, N>::add(T&& value) {
  if (count_ == capacity_) {
    if (contains(std::addressof(value))) {
      T moved(std::move(value));
      growForOneMore();
      return add(std::move(moved));
    }
    growForOneMore();
  }
  T* slot = items_ + count_;
  ::new (static_cast<void*>(slot)) T(std::move(value));
  ++count_;
  return *slot;
}

template <class T, int N>
T& CArray<T, N>::insertAt(int32_t index, const T& value) {
  if (index >= count_)
    return add(value);
  T copy(value);
  if (count_ == capacity_)
    growForOneMore();
  T* at = items_ + index;
  if constexpr (kByteMoved) {
    std::memmove(static_cast<void*>(at + 1), static_cast<const void*>(at),
                 size_t(count_ - index) * sizeof(T));
    ::new (static_cast<void*>(at)) T(std::move(copy));
  } else {
    ::new (static_cast<void*>(items_ + count_)) T(std::move(items_[count_ - 1]));
    for (int32_t i = count_ - 1; i > index; --i)
      items_[i] = std::move(items_[i - 1]);
    *at = std::move(copy);
  }
  ++count_;
  return *at;
}

template <class T, int N>
void CArray<T, N>::removeAt(int32_t index) {
  if constexpr (kByteMoved) {
    std::memmove(static_cast<void*>(items_ + index), static_cast<const void*>(items_ + index + 1),
                 size_t(count_ - index - 1) * sizeof(T));
  } else {
    for (int32_t i = index; i < count_ - 1; ++i)
      items_[i] = std::move(items_[i + 1]);
    items_[count_ - 1].~T();
  }
  --count_;
}

template <class T, int N>
void CArray<T, N>::setCount(int32_t n) {
  if (n < 0)
    n = 0;
  if (n > capacity_)
    setCapacity(arrayGrowCapacity(capacity_, n));
  if (n < count_) {
    shrinkTo(n);
    return;
  }
  if constexpr (!std::is_trivially_default_constructible_v<T>) {
    for (int32_t i = count_; i < n; ++i)
      ::new (static_cast<void*>(items_ + i)) T();
  }
  count_ = n;
}

template <class T, int N>
int32_t CArray<T, N>::indexOf(const T& value) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (items_[i] == value)
      return i;
  }
  return -1;
}

} // namespace orv
