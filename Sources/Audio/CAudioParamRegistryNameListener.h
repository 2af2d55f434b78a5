#pragma once

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamRegistryNameOwner.h"
#include "Core/COwnedUpdateListener.h"

namespace orv {

// Listens to a registry's preset-name parameter and renames the current
// preset after an edit of its group 0 that the registry did not make itself.
// It hears the edit under the parameter's lock, and the registry's mutex
// comes before that lock: the renaming is a deferred task, run once the
// writing thread holds no lock of the parameter layer.
class CAudioParamRegistryNameListener : public COwnedUpdateListener<CAudioParamRegistryNameOwner>,
                                        public CAudioParam::CDeferredTask {
public:
  void update(const CUpdateRecord* record) override;

protected:
  void run() override;
};

} // namespace orv
