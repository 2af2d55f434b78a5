#include "Audio/CAudioExtParamList.h"

#include "Audio/CAudioExtParam.h"

namespace orv {

CAudioExtParamList::~CAudioExtParamList() = default;

CError* CAudioExtParamList::onChildAdded(CObject* child) {
  if (auto* entry = dynamic_cast<CAudioExtParam*>(child))
    entries.add(entry);
  return nullptr;
}

void CAudioExtParamList::removeChild(CObject* child) {
  if (auto* entry = dynamic_cast<CAudioExtParam*>(child)) {
    const int32_t index = entries.indexOf(entry);
    if (index >= 0)
      entries.removeAt(index);
  }
  CObject::removeChild(child);
}

} // namespace orv
