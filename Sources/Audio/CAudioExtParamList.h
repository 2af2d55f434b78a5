#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"

namespace orv {

class CAudioExtParam;

// Tag "audio:ext-param-list": the host-visible parameters among its
// children, in the order they were added; an entry's position is its host
// parameter number. The entries belong to the tree, not to the list.
class CAudioExtParamList : public CObject {
public:
  CAudioExtParamList() noexcept = default;
  ~CAudioExtParamList() override;

  static CObject* create() { return new CAudioExtParamList(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Appends a host-visible parameter; other children are ignored.
  [[nodiscard]] CError* onChildAdded(CObject* child) override;
  // Drops the child's entry, then the base removal.
  void removeChild(CObject* child) override;

  int32_t getCount() const noexcept { return entries.count(); }
  // 0 <= index < getCount().
  CAudioExtParam* getEntry(int32_t index) const noexcept { return entries[index]; }

private:
  CArray<CAudioExtParam*, 8> entries;
};

} // namespace orv
