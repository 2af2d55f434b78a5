#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

class CColor;
class CDynamicPalette;

// A view's indexed colours. Each slot has a name: "/Name" names a palette
// colour absolutely, "RAW" takes the ramp the control stored for the slot,
// any other name (slot 0 usually empty) is appended to the main name (the
// view's "color"). In a view state s a slot first tries name + "_" + s and
// falls back to the name silently. Each state the table is set to is a
// variant: the entries of every variant are resolved together, variant v's
// set starting at v times the name count, so switching back to a state
// already seen resolves nothing. Entries are resolved against the palette
// before drawing, again whenever a name, a new state or the palette's stamp
// changed. The disabled look uses main + "_Disabled", else "Disabled" for
// images and "DisabledText" for text.
class CColorTable {
public:
  void setMainName(const CString& name);
  const CString& getMainName() const noexcept { return mainName; }
  // Grows the table as needed.
  void setSlotName(int32_t index, const CString& name);
  // Slot index takes ramp (not owned) and the name "RAW".
  void setRawColorSlot(int32_t index, CColor* ramp);
  // Selects the state's variant, adding it when new.
  void setState(const CString& state);
  int32_t getVariant() const noexcept { return variant; }
  int32_t variantCount() const noexcept { return variants.count(); }
  int32_t count() const noexcept { return names.count(); }
  const CString& slotName(int32_t index) const noexcept;

  // The palette colour name slot index stands for, without state.
  CString colorName(int32_t index) const;
  // Resolves what changed; null palette: every entry is null.
  void resolve(CDynamicPalette* palette);
  // The slot's ramp in the current variant, resolved again first when the
  // palette or a name changed since; an index outside the names logs
  // "WRONG COLOR INDEX %i" and gives the palette's placeholder (null
  // without a palette).
  CColor* get(int32_t index);
  // The name a resolved slot came from (with the state when it exists).
  const CString& resolvedName(int32_t index) const noexcept;
  CColor* disabledImageColor() const noexcept { return disabledImage; }
  CColor* disabledTextColor() const noexcept { return disabledText; }
  bool isChanged() const noexcept { return changed; }
  // Grows each time resolve redoes the entries, so holders of colours made
  // from them (pre-coloured images) know they are stale.
  double getStamp() const noexcept { return stamp; }

private:
  CColor* resolveSlot(int32_t index, const CString& variantState, CString& fromName);
  CColor* resolveDisabled(const char* fallback);

  CString mainName;
  CString state;
  // The states of the variants; variant 0 is the plain look ("").
  CStringArray variants{};
  int32_t variant = 0;
  CStringArray names;
  CArray<CColor*> raw;
  CArray<CColor*> colors;
  CStringArray fromNames;
  CColor* disabledImage = nullptr;
  CColor* disabledText = nullptr;
  CDynamicPalette* palette = nullptr;
  int64_t paletteStamp = -1;
  double stamp = 0.0;
  bool changed = true;
};

} // namespace orv
