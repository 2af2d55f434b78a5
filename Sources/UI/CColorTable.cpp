#include "UI/CColorTable.h"

#include <cstdio>

#include "Core/CLog.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"

namespace orv {

void CColorTable::setMainName(const CString& name) {
  if (name == mainName)
    return;
  mainName = name;
  changed = true;
}

void CColorTable::setSlotName(int32_t index, const CString& name) {
  if (index < 0)
    return;
  while (names.count() <= index)
    names.add(CString());
  if (*names[index] == name)
    return;
  *names[index] = name;
  changed = true;
}

void CColorTable::setRawColorSlot(int32_t index, CColor* ramp) {
  if (index < 0)
    return;
  setSlotName(index, CString("RAW"));
  while (raw.count() <= index)
    raw.add(nullptr);
  raw[index] = ramp;
  changed = true;
}

void CColorTable::setState(const CString& s) {
  if (s == state)
    return;
  state = s;
  changed = true;
}

const CString& CColorTable::slotName(int32_t index) const noexcept {
  return index >= 0 && index < names.count() ? *names[index] : emptyString;
}

CString CColorTable::colorName(int32_t index) const {
  const CString& name = slotName(index);
  if (name.length() > 0 && name.charAt(0) == '/') {
    CString out;
    out.appendRange(name, 1, name.length() - 1);
    return out;
  }
  return mainName + name;
}

CColor* CColorTable::resolveSlot(int32_t index, CString& fromName) {
  if (slotName(index) == "RAW") {
    fromName = CString("RAW");
    return index < raw.count() ? raw[index] : nullptr;
  }
  const CString base = colorName(index);
  if (!state.isEmpty()) {
    CString variant(base);
    variant.append("_");
    variant.append(state);
    if (CDynamicColor* c = palette->lookup(variant)) {
      fromName = variant;
      return &c->ramp;
    }
  }
  fromName = base;
  return palette->findColor(base);
}

CColor* CColorTable::resolveDisabled(const char* fallback) {
  CString own(mainName);
  own.append("_Disabled");
  if (CDynamicColor* c = palette->lookup(own))
    return &c->ramp;
  return palette->findColor(CString(fallback));
}

void CColorTable::resolve(CDynamicPalette* p) {
  if (p == nullptr) {
    palette = nullptr;
    colors.setCount(names.count());
    for (CColor*& c : colors)
      c = nullptr;
    disabledImage = disabledText = nullptr;
    changed = true;
    return;
  }
  if (!changed && p == palette && p->getChangeStamp() == paletteStamp)
    return;
  palette = p;
  paletteStamp = p->getChangeStamp();
  colors.setCount(names.count());
  fromNames.clear();
  for (int32_t i = 0; i < names.count(); ++i) {
    CString from;
    colors[i] = resolveSlot(i, from);
    fromNames.add(from);
  }
  disabledImage = resolveDisabled("Disabled");
  disabledText = resolveDisabled("DisabledText");
  changed = false;
  stamp += 1.0;
}

const CString& CColorTable::resolvedName(int32_t index) const noexcept {
  return index >= 0 && index < fromNames.count() ? *fromNames[index] : emptyString;
}

CColor* CColorTable::get(int32_t index) {
  if (index >= 0 && index < colors.count())
    return colors[index];
  char line[48];
  std::snprintf(line, sizeof line, "WRONG COLOR INDEX %i", int(index));
  log(line);
  return palette != nullptr ? palette->getPlaceholder() : nullptr;
}

} // namespace orv
