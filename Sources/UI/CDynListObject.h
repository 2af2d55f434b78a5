#pragma once

#include "Core/CObject.h"
#include "UI/CDynList.h"

namespace orv {

class CError;

// An object of the interface tree that is a dynamic list.
class CDynListObject : public CObject, public CDynList {
public:
  CDynListObject() noexcept = default;
  ~CDynListObject() override = default;

  // Empties the whole item cache, then sends "dynamic-list-updated".
  [[nodiscard]] CError* notifyUpdated();
};

} // namespace orv
