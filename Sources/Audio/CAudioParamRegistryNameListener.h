#pragma once

#include "Core/COwnedUpdateListener.h"

namespace orv {

class CAudioParamRegistry;

// Listens to a registry's preset-name parameter and renames the current
// preset after an edit of its group 0 that the registry did not make itself.
class CAudioParamRegistryNameListener : public COwnedUpdateListener<CAudioParamRegistry> {
public:
  void update(const CUpdateRecord* record) override;
};

} // namespace orv
