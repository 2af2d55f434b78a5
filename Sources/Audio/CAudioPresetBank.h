#pragma once

#include <cstdint>

#include "Audio/CAudioPresetArray.h"
#include "Core/CDataSet.h"
#include "Core/CString.h"

namespace orv {

class CError;
class CInputStream;
class COutputStream;

// A named, ordered array of owned presets; the index is the preset number.
//
// Record: name (string), preset count (int32), then each preset's record in
// array order. A count below 1 means no presets. Stored on its own as one
// zlib block "abnk" (bank files, the embedded factory bank).
class CAudioPresetBank {
public:
  static constexpr uint32_t kBlockId = CDataSet::makeTypeId('a', 'b', 'n', 'k');

  CAudioPresetBank() noexcept = default;
  ~CAudioPresetBank() = default;
  CAudioPresetBank(const CAudioPresetBank& other) = default;
  CAudioPresetBank& operator=(const CAudioPresetBank& other) = default;

  // Writes the bank record.
  [[nodiscard]] CError* save(COutputStream& out) const noexcept;
  // Replaces name and presets by a bank record, read completely before
  // anything changes: on failure the bank is as it was.
  [[nodiscard]] CError* load(CInputStream& in) noexcept;
  // The record as one "abnk" block, and back.
  [[nodiscard]] CError* saveBlock(COutputStream& out) const noexcept;
  [[nodiscard]] CError* loadBlock(CInputStream& in) noexcept;
  // Reads one "abnk" block from the embedded resource of that name, else
  // from the file of that name.
  [[nodiscard]] CError* loadFile(const CString& name) noexcept;
  // Replaces the file by one "abnk" block, atomically.
  [[nodiscard]] CError* saveFile(const CString& path) const noexcept;

  // Fills destination with this bank's name and copies of its presets
  // ordered by name, letters compared without ASCII case; presets of equal
  // names keep their order. This bank does not change; destination may be
  // this bank.
  void sort(CAudioPresetBank& destination) const;

  // Whether every preset's name carries exactly the registry id as prefix.
  bool isCompatibleWith(const CString& registryId) const noexcept;

  CString name;
  CAudioPresetArray presets;
};

} // namespace orv
