#pragma once

#include "Core/CTarget.h"
#include "UI/Controls/CSelector.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CSharedAttribute;

// "ui:selector-fps": the selector of the interface's frame rate, kept in a
// shared attribute.
class CSelectorFPS : public CSelector {
public:
  CSelectorFPS() noexcept = default;
  ~CSelectorFPS() override = default;

  [[nodiscard]] CError* setActiveButton(int32_t index) override;
  [[nodiscard]] virtual CError* attrValue(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CTarget<CSharedAttribute*> sharedAttribute;
};

} // namespace orv
