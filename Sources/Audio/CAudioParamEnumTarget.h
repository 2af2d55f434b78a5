#pragma once

namespace orv {

class CAudioParamChange;
struct CAudioParamChangeContext;

// A registry that enumerates parameters, as a selector parameter sees it:
// told of every change of the selector. Declared below the parameter, so
// that the parameter does not depend on the registries.
class CAudioParamEnumTarget {
public:
  // A change of a selector parameter whose information names this target.
  virtual void onEnumeratedChange(const CAudioParamChange& change, const CAudioParamChangeContext& context) = 0;

protected:
  ~CAudioParamEnumTarget() = default;
};

} // namespace orv
