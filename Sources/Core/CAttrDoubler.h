#pragma once

#include "Core/CArray.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CError;

// Tag "core:attr-doubler". Every set of its attribute "value" copies the
// value, as text, to the attribute "attr" of each object of its "target"
// list (blank-separated paths, resolved once by init). Together with a
// scheme reference in "value" it mirrors one object's attribute onto others.
// Targets are not owned and must outlive the doubler.
class CAttrDoubler : public CObject {
public:
  CAttrDoubler() noexcept = default;
  ~CAttrDoubler() override;

  static CObject* create() { return new CAttrDoubler(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "value", CAttrDoubler, onAttrValue);
  }

  // Resolves "target" and reads "attr". Fails when the list is empty or an
  // entry finds no object.
  [[nodiscard]] CError* init() override;

  // Sets the value on every target, handlers run at once; stops at the
  // first error. A set of "value" caused by the copy itself (a target that
  // feeds back into "value") copies nothing more.
  [[nodiscard]] virtual CError* onAttrValue(CAttrValue& value);

  const CArray<CObject*>& getTargets() const noexcept { return targets; }
  const CString& getTargetAttr() const noexcept { return targetAttr; }

private:
  CArray<CObject*> targets;
  CString targetAttr;
  bool copying = false;
};

} // namespace orv
