#pragma once

#include "Core/CObject.h"

namespace orv {

class CAttrMap;
class CClassInfo;
class CError;

// "ui:view-command": a child of a view that runs when the view runs the
// event named by "on-event" (CViewBaseState::runCommand). It runs
// "run-event" on "run-event-target" (a path from the command; default: the
// view) with the data made of the "attr" / "value" pairs of the children of
// "run-event-params" plus the fields of the incoming data named in
// "run-event-forward-params" (blank-separated). Two more forms act before
// the event: "toggle-attr" NAME flips the target's bool attribute NAME, and
// "reset-shared-attr" PATH stores that shared attribute's "def-value".
// A target that does not resolve is logged and nothing runs.
class CViewCommand : public CObject {
public:
  const CString& getOnEvent() const noexcept { return getAttrString("on-event"); }
  // view: the view that owns the command; data: the event's data or null.
  [[nodiscard]] CError* run(CObject& view, const CAttrMap* data);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  void collectParams(const CAttrMap* data, CAttrMap& out) const;
  [[nodiscard]] CError* toggleAttr(CObject& target, const CString& name);
  [[nodiscard]] CError* resetSharedAttr(const CString& path);
};

} // namespace orv
