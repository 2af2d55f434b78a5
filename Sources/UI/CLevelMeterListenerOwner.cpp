#include "UI/CLevelMeterListenerOwner.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "UI/CLevelMeterListener.h"

namespace orv {

int32_t CLevelMeterListenerOwner::comboCode(const CString& word) noexcept {
  static const char* const words[] = {"sum", "max", "min", "avg", "rms"};
  for (int32_t i = 0; i < 5; ++i)
    if (word.isEqual(words[i]))
      return i;
  return -1;
}

CError* CLevelMeterListenerOwner::initOwner(CObject* meter, CValueList* channelList, CValueList* inChannelLabels) {
  isLayoutChanged = true;
  const int32_t level = comboCode(meter->getAttrString("combo-mode"));
  if (level < 0)
    return ORV_ERROR(nullptr, meter->getFullName(),
                     "@orvstr_CLevelMeterBase_init_InvalidComboMode Invalid combo mode.");
  const int32_t peak = comboCode(meter->getAttrString("combo-mode-peak"));
  if (peak < 0)
    return ORV_ERROR(nullptr, meter->getFullName(),
                     "@orvstr_CLevelMeterBase_init_InvalidComboModePeak Invalid peak combo mode.");
  comboMode = level;
  comboModePeak = peak;
  listeners.clear();
  for (int32_t i = 0; i < meter->getChildCount(); ++i)
    if (auto* listener = dynamic_cast<CLevelMeterListener*>(meter->getChild(i))) {
      listeners.add(listener);
      listener->bindOwner(listeners.count() - 1, channelList, inChannelLabels);
    }
  return nullptr;
}

} // namespace orv
