#pragma once

#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CAttrMap;
class CError;

// Carries events to the thread that owns a subtree. post may be called from
// any thread; it hands a copy of the data to the owner thread, where the
// bridge's handler runs it later.
class CObjectEventBridge : public CCheckedObject {
public:
  CObjectEventBridge() noexcept = default;
  CObjectEventBridge(const CObjectEventBridge&) = delete;
  CObjectEventBridge& operator=(const CObjectEventBridge&) = delete;
  virtual ~CObjectEventBridge();

  [[nodiscard]] virtual CError* post(const CAttrMap& data) = 0;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }
};

} // namespace orv
