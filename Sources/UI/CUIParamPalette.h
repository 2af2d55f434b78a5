#pragma once

#include <cstdint>

#include "UI/IPaletteParam.h"

namespace orv {

class CByteArray;
class CError;
class CUIParam;

// The palette's interface parameter over a CUIParam bound to the palette
// record's bridge: the record read as the raw value of element 0, and
// written as one edit (begin with the undo flag, one raw set, end).
class CUIParamPalette final : public IPaletteParam {
public:
  CUIParamPalette() noexcept = default;
  ~CUIParamPalette() = default;
  CUIParamPalette(const CUIParamPalette&) = delete;
  CUIParamPalette& operator=(const CUIParamPalette&) = delete;

  // Not owned; null unbinds.
  void bind(CUIParam* param) noexcept { uiParam = param; }
  CUIParam* getUIParam() const noexcept { return uiParam; }

  [[nodiscard]] CError* getRawValue(CByteArray& out) override;
  [[nodiscard]] CError* setRawValue(const CByteArray& bytes, int32_t undoFlag) override;

private:
  CUIParam* uiParam = nullptr;
};

} // namespace orv
