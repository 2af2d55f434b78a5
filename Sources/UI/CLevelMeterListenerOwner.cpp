#include "UI/CLevelMeterListenerOwner.h"

#include "Core/CString.h"

namespace orv {

int32_t CLevelMeterListenerOwner::comboCode(const CString& word) noexcept {
  static const char* const words[] = {"sum", "max", "min", "avg", "rms"};
  for (int32_t i = 0; i < 5; ++i)
    if (word.isEqual(words[i]))
      return i;
  return -1;
}

} // namespace orv
