#pragma once

#include <cstdint>

namespace orv {

class CByteArray;
class CError;

// The palette's interface parameter as the palette needs it: the raw record
// read, and written as one edit. The interface-parameter binding implements
// it over "ui.uicolor-palette-bridge"; tests use a fake.
class IPaletteParam {
public:
  // Undo flag of the palette's own edits.
  static constexpr int32_t kUndoFlag = 1;

  [[nodiscard]] virtual CError* getRawValue(CByteArray& out) = 0;
  // The new bytes inside one edit (begin, set, end) with the undo flag.
  [[nodiscard]] virtual CError* setRawValue(const CByteArray& bytes, int32_t undoFlag) = 0;

protected:
  ~IPaletteParam() = default;
};

} // namespace orv
