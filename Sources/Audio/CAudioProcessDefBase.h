#pragma once

#include <cstdint>

#include "Audio/CAudioProcessDefBaseInit.h"
#include "Core/CString.h"

namespace orv {

class CError;

// The flags every process kind shares; base of the composite definition and
// of every module definition. Read once in init; shared by all instances and
// never changed afterwards.
class CAudioProcessDefBase : public CAudioProcessDefBaseInit {
public:
  // How several links into one input port combine ("input-combo-mode").
  enum EComboMode : int32_t { kComboSum = 0, kComboAvg = 1, kComboMax = 2 };

  CAudioProcessDefBase() noexcept = default;
  ~CAudioProcessDefBase() override;

  // Reads the flags; a negative "stack-index-shift" fails.
  CError* init() override;

  bool isMultiband = false;
  CString multibandFreqParam;
  CString multibandCountParam;
  bool isStacked = false;
  CString stackParam;
  int32_t stackIndexShift = 0;
  bool isChannelStack = false;
  bool isSmoothUpdate = false;
  bool isTerminalWhole = false;
  bool isPrototype = false;
  bool isOutOfOrder = false;
  // -1: no bypass state removes the process.
  int32_t bypassStateId = 0;
  bool isCompInput = false;
  int32_t inputComboMode = kComboSum;
};

} // namespace orv
