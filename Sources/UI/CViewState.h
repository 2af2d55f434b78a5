#pragma once

#include "Core/CObject.h"

namespace orv {

class CClassInfo;

// "ui:view-state": a named look of its parent view. While the state is on,
// its attributes (all but its own "duration" and "morph-duration") are set
// on the view; when it goes off, the view's earlier values come back.
// Real-valued attributes move linearly over "duration" seconds of the view
// clock; "morph-duration" cross-fades the old look into the new one.
class CViewState : public CObject {
public:
  double getDuration() const noexcept { return getAttrDouble("duration"); }
  double getMorphDuration() const noexcept { return getAttrDouble("morph-duration"); }
  // The state's own attributes, which are not applied to the view.
  static bool isOwnAttribute(const CString& name) noexcept;

  static CObject* create();
  static void registerEvents(CClassInfo* info);
};

} // namespace orv
