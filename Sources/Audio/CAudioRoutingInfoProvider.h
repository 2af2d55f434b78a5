#pragma once

namespace orv {

class CAudioParamChangeList;
class CAudioParamUndoCapture;

// Re-derives an instance's channel routing from its routing parameters; the
// master registry calls it after it has applied preset data or defaults. The
// parameter changes it makes use the given undo record and change list.
class CAudioRoutingInfoProvider {
public:
  virtual void updateRoutingInfo(CAudioParamUndoCapture* undo, CAudioParamChangeList* changes) = 0;

protected:
  ~CAudioRoutingInfoProvider() = default;
};

} // namespace orv
