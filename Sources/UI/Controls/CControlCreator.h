#pragma once

#include <cstdint>
#include <new>

#include "Core/COrvMemAllocator.h"

namespace orv {

class CObject;

// The creator of a control class: a block of the class's size from the
// pool, then the constructor; null when no block is to be had.
template <class T>
class CControlCreator {
public:
  using Allocate = void* (*)(uint64_t) noexcept;

  static CObject* create(Allocate allocate = &COrvMemAllocator::allocate) noexcept {
    void* block = allocate(sizeof(T));
    if (block == nullptr)
      return nullptr;
    return ::new (block) T();
  }
};

} // namespace orv
