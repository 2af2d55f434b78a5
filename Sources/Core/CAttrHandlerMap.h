#pragma once

#include "Core/CAttrValue.h"
#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

// A class record's attribute handlers: attribute name -> handler. Entering a
// name again replaces its handler, so a derived class overrides its base.
class CAttrHandlerMap : public CMap<CString, CAttrHandler> {
public:
  void add(const CString& name, CAttrHandler handler) { (*this)[name] = handler; }
  // The handler entered for name, or null.
  CAttrHandler lookup(const CString& name) const noexcept {
    CNode* n = find(name);
    return n ? n->value : nullptr;
  }
};

} // namespace orv
