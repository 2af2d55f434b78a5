#pragma once

#include <cstdint>

namespace orv {

class CAudioParamStorage;
class CString;

// What a parameter's write path needs of an undo record: the state of a
// group before the first write and after each one. Declared below the
// parameter, so that the parameter does not depend on the undo classes.
// Called under the parameter's lock; takes no lock itself.
class CAudioParamUndoCapture {
public:
  // Keeps the group's state when the record has none for it yet (absent:
  // the group counts as empty).
  virtual void captureBefore(const CString& paramName, int32_t group, const CAudioParamStorage& values,
                             bool absent) = 0;
  // Replaces the after state of the entry that captureBefore made.
  virtual void captureAfter(const CString& paramName, int32_t group, const CAudioParamStorage& values,
                            bool absent) = 0;

protected:
  ~CAudioParamUndoCapture() = default;
};

} // namespace orv
