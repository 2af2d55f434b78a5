#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

// Creation and deletion of owned objects. Classes derived from
// COrvMemAllocator and polymorphic classes are created with new and deleted
// with delete (through their virtual destructor, so the most derived class's
// operator delete runs); plain records and strings live in a pool block of
// their own (orvNew/orvDelete).
template <class T>
inline constexpr bool kOwnedWithNew = std::is_base_of_v<COrvMemAllocator, T> || std::is_polymorphic_v<T>;

template <class T, class... Args>
T* newOwned(Args&&... args) {
  if constexpr (kOwnedWithNew<T>)
    return new T(static_cast<Args&&>(args)...);
  else
    return orvNew<T>(static_cast<Args&&>(args)...);
}

template <class T>
void deleteOwned(T* p) noexcept {
  static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                "owned polymorphic objects need a virtual destructor");
  if constexpr (kOwnedWithNew<T>)
    delete p;
  else
    orvDelete(p);
}

// An array of pointers to objects it owns, 8 pointers inline. A slot may hold
// null; the deleting operations skip null slots. Objects handed to add() must
// have been created as newOwned<T> creates them.
template <class T>
class CPtrArray : public CArray<T*, 8> {
  using Base = CArray<T*, 8>;

public:
  CPtrArray() noexcept {}
  // Deep copies (plain records and strings only): the copy constructor sizes
  // the storage to other's count exactly, assignment grows by the growth rule.
  CPtrArray(const CPtrArray& other);
  CPtrArray& operator=(const CPtrArray& other);
  CPtrArray(CPtrArray&& other) noexcept : Base(std::move(other)) {}
  CPtrArray& operator=(CPtrArray&& other) noexcept {
    if (this != &other) {
      clear();
      Base::operator=(std::move(other));
    }
    return *this;
  }
  ~CPtrArray() {
    destroyRange(this->count_, 0);
    this->count_ = 0;
  }

  // Appends a new default element and returns it.
  T* addNew() {
    T* p = newOwned<T>();
    this->add(p);
    return p;
  }
  // Puts a new default element at index (0..count), moving the later ones up.
  T* insertNew(int32_t index) {
    T* p = newOwned<T>();
    this->insertAt(index, p);
    return p;
  }
  // Deletes the elements at from - 1 down to to, last first, and nulls their
  // slots; count is left to the caller.
  void destroyRange(int32_t from, int32_t to) noexcept {
    for (int32_t i = from - 1; i >= to; --i) {
      if (T* p = this->items_[i]) {
        this->items_[i] = nullptr;
        deleteOwned(p);
      }
    }
  }
  // Deletes the element at index and closes the gap.
  void removeAt(int32_t index) {
    if (T* p = this->items_[index])
      deleteOwned(p);
    Base::removeAt(index);
  }
  // Removes the element at index without deleting it; the caller owns it.
  T* takeAt(int32_t index) {
    T* p = this->items_[index];
    Base::removeAt(index);
    return p;
  }
  // Growing gives the new slots null for polymorphic T (the owner fills them)
  // and a new default element otherwise; shrinking deletes the surplus.
  void setCount(int32_t n);
  // Deletes every element, last first; count 0, storage kept.
  void clear() noexcept {
    destroyRange(this->count_, 0);
    this->count_ = 0;
  }
};

template <class T>
CPtrArray<T>::CPtrArray(const CPtrArray& other) : Base() {
  // A final class cannot be sliced.
  static_assert(!std::is_polymorphic_v<T> || std::is_final_v<T>, "polymorphic elements cannot be copied");
  if (other.count_ == 0)
    return;
  this->setCapacity(other.count_);
  for (int32_t i = 0; i < other.count_; ++i) {
    const T* p = other.items_[i];
    this->items_[i] = p ? newOwned<T>(*p) : nullptr;
  }
  this->count_ = other.count_;
}

template <class T>
CPtrArray<T>& CPtrArray<T>::operator=(const CPtrArray& other) {
  // A final class cannot be sliced.
  static_assert(!std::is_polymorphic_v<T> || std::is_final_v<T>, "polymorphic elements cannot be copied");
  if (this == &other)
    return *this;
  clear();
  if (this->capacity_ < other.count_)
    this->setCapacity(arrayGrowCapacity(this->capacity_, other.count_));
  for (int32_t i = 0; i < other.count_; ++i) {
    const T* p = other.items_[i];
    this->items_[i] = p ? newOwned<T>(*p) : nullptr;
  }
  this->count_ = other.count_;
  return *this;
}

template <class T>
void CPtrArray<T>::setCount(int32_t n) {
  if (n < 0)
    n = 0;
  const int32_t old = this->count_;
  if (n < old) {
    destroyRange(old, n);
    this->count_ = n;
    return;
  }
  if (n > this->capacity_)
    this->setCapacity(arrayGrowCapacity(this->capacity_, n));
  for (int32_t i = old; i < n; ++i) {
    if constexpr (std::is_polymorphic_v<T>)
      this->items_[i] = nullptr;
    else
      this->items_[i] = newOwned<T>();
  }
  this->count_ = n;
}

} // namespace orv
