#pragma once

#include <cstdint>

#include "Core/CString.h"

namespace orv {

// What the preset manager does with the preset or bank that a request of
// its own brings back from the audio side.
struct CPresetManagerRequest {
  // Write the arriving preset or bank to filePath.
  bool savePresetToFile = false;
  bool saveBankToFile = false;
  // Put the arriving preset into user bank userBankIndex: inserted at the
  // selected row, over the selected row, or else appended.
  bool storeInUserBank = false;
  bool insert = false;
  bool replace = false;
  // The arriving preset becomes the default preset.
  bool setDefault = false;
  CString filePath;
  int32_t userBankIndex = 0;
};

} // namespace orv
