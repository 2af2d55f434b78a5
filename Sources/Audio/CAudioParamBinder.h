#pragma once

namespace orv {

class CAudioParam;
class CString;

// A registry as the collector sees it: the collector offers it every new
// parameter and runs its step after binding. Declared below the registries,
// so that the collector does not depend on them.
class CAudioParamBinder {
public:
  // The prefix whose length orders the registries (longest first).
  virtual const CString& getHierarchyPrefix() const noexcept = 0;
  // The registry's full name in the tree.
  virtual const CString& getRegistryName() const noexcept = 0;
  // Enumerating registries are offered a parameter first; the first one
  // that binds it keeps it.
  virtual bool getIsEnumerated() const noexcept = 0;
  // True when the registry bound the parameter.
  virtual bool bindParam(const CString& fullName, CAudioParam* param) = 0;
  // The step after every parameter has been bound.
  virtual void initInstanceName() = 0;

protected:
  ~CAudioParamBinder() = default;
};

} // namespace orv
