#pragma once

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CError;

// Names the parameter whose rounded value selects which state's links of the
// enclosing graph are active. No tag creates it in this product, so its
// graphs know only state -1.
class CAudioProcessLinkStateDef : public CObject {
public:
  CAudioProcessLinkStateDef() noexcept = default;
  ~CAudioProcessLinkStateDef() override;

  static CObject* create() { return new CAudioProcessLinkStateDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // "param" must not be empty.
  [[nodiscard]] CError* init() override;

  CString paramName;
};

} // namespace orv
