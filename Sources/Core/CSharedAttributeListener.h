#pragma once

#include "Core/CAppDataListener.h"

namespace orv {

class CSharedAttribute;

// The subscription of a shared attribute to its data name. A save of that
// name, on whatever thread, makes it post "update" to its owner.
class CSharedAttributeListener : public CAppDataListener<CSharedAttribute> {
public:
  CSharedAttributeListener() noexcept = default;
  // Detaches first: a save on another thread must not reach a listener that
  // is half gone.
  ~CSharedAttributeListener() override;

  void update(const CUpdateRecord* record) override;
};

} // namespace orv
