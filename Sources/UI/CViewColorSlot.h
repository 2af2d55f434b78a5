#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/CStringArray.h"
#include "UI/CColorTable.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CColor;
class CDynamicPalette;
class CError;

// "ui:view-color-slot": a view's colour record. It holds the view's colour
// table (main name from "color", the slot names) and the list of colour
// states the view has drawn in, with the current one (state 0 is the plain
// look, ""); a state not yet listed is appended when selected. resolveColor
// brings the table up to date with the palette before lookups. Every view
// owns one; a view with "shared-color" uses another's.
class CViewColorSlot : public CObject {
public:
  CColorTable& getTable() noexcept { return table; }
  // Selects the colour state, appending it when new; returns its index.
  int32_t selectState(const CString& name);
  int32_t getStateIndex() const noexcept { return stateIndex; }
  const CStringArray& getStates() const noexcept { return states; }
  // Refreshes the entries from the palette when a name, the state or the
  // palette's stamp changed. A missing palette logs "PALETTE IS NULL" once
  // until one is found again.
  void resolveColor(CDynamicPalette* palette);
  CDynamicPalette* getPalette() const noexcept { return palette; }
  // The slot's colour after resolveColor; a bad index is logged by the table.
  CColor* get(int32_t index) { return table.get(index); }

  [[nodiscard]] virtual CError* attrColor(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CColorTable table;
  CStringArray states{};
  int32_t stateIndex = 0;
  CDynamicPalette* palette = nullptr;
  bool loggedMissingPalette = false;
};

} // namespace orv
