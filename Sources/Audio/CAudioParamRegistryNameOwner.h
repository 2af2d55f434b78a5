#pragma once

namespace orv {

// What a registry's name listener needs of its registry. Declared below the
// registry, so that the listener does not depend on it.
class CAudioParamRegistryNameOwner {
public:
  // Only a master registry follows its name parameter.
  virtual bool getIsMaster() const noexcept = 0;
  // Renames the current preset after the name parameter's value.
  virtual void renameCurrentFromParam() = 0;

protected:
  ~CAudioParamRegistryNameOwner() = default;
};

} // namespace orv
