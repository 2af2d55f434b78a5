#pragma once

#include <memory>
#include <utility>

#include "Core/CPtrArray.h"

namespace orv {

// Frees what newOwned made, the way deleteOwned does: pool classes and
// polymorphic classes with delete, plain records with orvDelete.
template <class T>
struct COwnedDeleter {
  void operator()(T* p) const noexcept { deleteOwned(p); }
};

// An owning pointer to an object made by newOwned (or makeOwned). A member
// of this type is owned; a raw pointer member is borrowed.
template <class T>
using COwnedPtr = std::unique_ptr<T, COwnedDeleter<T>>;

template <class T, class... Args>
COwnedPtr<T> makeOwned(Args&&... args) {
  return COwnedPtr<T>(newOwned<T>(std::forward<Args>(args)...));
}

} // namespace orv
