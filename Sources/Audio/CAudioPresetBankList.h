#pragma once

#include <cstdint>

#include "Audio/CAudioPresetBank.h"
#include "Core/CDataSet.h"
#include "Core/CPtrArray.h"

namespace orv {

class CError;
class CInputStream;
class COutputStream;
class CString;

// An ordered list of owned banks, as kept in application data (the user's
// shared banks, the stored banks of enumerated registries).
//
// Record: bank count (int32), then each bank's record in list order. A count
// below 1 means no banks. Stored on its own as one zlib block "alst".
class CAudioPresetBankList {
public:
  static constexpr uint32_t kBlockId = CDataSet::makeTypeId('a', 'l', 's', 't');

  CAudioPresetBankList() noexcept = default;
  ~CAudioPresetBankList() = default;
  CAudioPresetBankList(const CAudioPresetBankList& other) = default;
  CAudioPresetBankList& operator=(const CAudioPresetBankList& other) = default;

  // Writes the bank list record.
  [[nodiscard]] CError* save(COutputStream& out) const noexcept;
  // Replaces the banks by a bank list record, read completely before
  // anything changes: on failure the list is as it was.
  [[nodiscard]] CError* load(CInputStream& in) noexcept;
  // The record as one "alst" block, and back.
  [[nodiscard]] CError* saveBlock(COutputStream& out) const noexcept;
  [[nodiscard]] CError* loadBlock(CInputStream& in) noexcept;
  // Reads one "alst" block from the embedded resource of that name, else
  // from the file of that name.
  [[nodiscard]] CError* loadFile(const CString& name) noexcept;
  // Replaces the file by one "alst" block, atomically.
  [[nodiscard]] CError* saveFile(const CString& path) const noexcept;

  // Reads the first bank of a bank list record (the count, then that bank
  // only) into bank; found is false, and bank unchanged, when the list has
  // no bank. The error comes without a line of its own: the caller names
  // the list it read.
  [[nodiscard]] static CError* readFirstBank(CInputStream& in, CAudioPresetBank& bank, bool& found) noexcept;

  CPtrArray<CAudioPresetBank> banks;
};

} // namespace orv
