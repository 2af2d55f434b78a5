#pragma once

#include "Core/CUpdateListener.h"

namespace orv {

// A listener embedded in, or beside, the object it reports to. The owner is
// not owned and stays null until set; derived listeners forward update() to
// it.
template <class T>
class COwnedUpdateListener : public CUpdateListener {
public:
  COwnedUpdateListener() noexcept {}
  explicit COwnedUpdateListener(T* owner) noexcept : mOwner(owner) {}

  T* owner() const noexcept { return mOwner; }
  void setOwner(T* owner) noexcept { mOwner = owner; }

private:
  T* mOwner = nullptr;
};

} // namespace orv
