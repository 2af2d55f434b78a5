#include "Audio/CAudioPresetArray.h"

namespace orv {

void CAudioPresetArray::assign(const CAudioPresetArray& other) {
  if (this == &other)
    return;
  CPtrArray<CAudioPreset>::operator=(other);
}

CAudioPreset* CAudioPresetArray::appendCopy(const CAudioPreset& preset) {
  CAudioPreset* copy = newOwned<CAudioPreset>(preset);
  add(copy);
  return copy;
}

} // namespace orv
