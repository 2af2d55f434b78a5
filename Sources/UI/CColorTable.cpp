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
  if (variants.isEmpty())
    variants.add(CString());
  if (s == state)
    return;
  state = s;
  int32_t v = variants.indexOf(s);
  if (v < 0) {
    variants.add(s);
    v = variants.count() - 1;
    changed = true;
  } else {
    // Other colours from now on, though none was resolved again.
    stamp += 1.0;
  }
  variant = v;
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

CColor* CColorTable::resolveSlot(int32_t index, const CString& variantState, CString& fromName) {
  if (slotName(index) == "RAW") {
    fromName = CString("RAW");
    return index < raw.count() ? raw[index] : nullptr;
  }
  const CString base = colorName(index);
  if (!variantState.isEmpty()) {
    CString named(base);
    named.append("_");
    named.append(variantState);
    if (CDynamicColor* c = palette->lookup(named)) {
      fromName = named;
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
  if (variants.isEmpty())
    variants.add(CString());
  const int32_t total = names.count() * variants.count();
  if (p == nullptr) {
    palette = nullptr;
    colors.setCount(total);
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
  colors.setCount(total);
  fromNames.clear();
  for (int32_t v = 0; v < variants.count(); ++v)
    for (int32_t i = 0; i < names.count(); ++i) {
      CString from;
      colors[v * names.count() + i] = resolveSlot(i, *variants[v], from);
      fromNames.add(from);
    }
  disabledImage = resolveDisabled("Disabled");
  disabledText = resolveDisabled("DisabledText");
  changed = false;
  stamp += 1.0;
}

const CString& CColorTable::resolvedName(int32_t index) const noexcept {
  const int32_t i = index + variant * names.count();
  return index >= 0 && index < names.count() && i < fromNames.count() ? *fromNames[i] : emptyString;
}

CColor* CColorTable::get(int32_t index) {
  if (palette != nullptr && (changed || palette->getChangeStamp() != paletteStamp))
    resolve(palette);
  // An index outside the names never reaches another variant's set.
  const int32_t i = index + variant * names.count();
  if (index >= 0 && index < names.count() && i < colors.count())
    return colors[i];
  char line[48];
  std::snprintf(line, sizeof line, "WRONG COLOR INDEX %i", int(index));
  log(line);
  return palette != nullptr ? palette->getPlaceholder() : nullptr;
}

} // namespace orv
