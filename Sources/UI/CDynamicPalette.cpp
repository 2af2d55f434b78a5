#include "UI/CDynamicPalette.h"

#include <cstdio>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringArray.h"
#include "UI/CPaletteRecord.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/IPaletteParam.h"

namespace orv {

namespace {

bool sameBytes(const CByteArray& a, const CByteArray& b) noexcept {
  if (a.length() != b.length())
    return false;
  for (int32_t i = 0; i < a.length(); ++i)
    if (a.data()[i] != b.data()[i])
      return false;
  return true;
}

CString toneText(int32_t tone) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", unsigned(tone) & 0xFFFFFFu);
  return CString(text);
}

} // namespace

CError* CDynamicPalette::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  // A cache that cannot be read leaves the data set's colours.
  logAndRelease(CAppDataLocal::instance().load(CString(kCacheName), cacheAtInit, CAppData::kDataBlockId, false));
  return nullptr;
}

CError* CDynamicPalette::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  if (!cacheAtInit.isEmpty()) {
    // A bad cache is logged; the data set's colours stay.
    logAndRelease(apply(cacheAtInit));
    lastCached = cacheAtInit;
    cacheAtInit.setLength(0);
  }
  if (CError* err = fillColorList())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CDynamicColor* CDynamicPalette::lookup(const CString& name) const {
  return dynamic_cast<CDynamicColor*>(findChild(name));
}

CColor* CDynamicPalette::findColor(const CString& name, double /*gradPos*/) {
  if (CDynamicColor* color = lookup(name))
    return &color->ramp;
  CString line("Color not found: '");
  line.append(name);
  line.append("' // ");
  line.append(getFullName());
  log(line);
  return &placeholder;
}

void CDynamicPalette::encode(CByteArray& out) const {
  CPaletteRecord record;
  for (int32_t i = 0; i < getChildCount(); ++i) {
    const CDynamicColor* color = dynamic_cast<const CDynamicColor*>(getChild(i));
    if (color == nullptr)
      continue;
    CPaletteRecord::CEntry* e = record.add(color->getShortName());
    e->tone = color->tone;
    e->brightness = color->brightness;
    e->contrast = color->contrast;
    e->opacity = color->opacity;
  }
  record.encode(out);
}

CError* CDynamicPalette::apply(const CByteArray& bytes) {
  if (bytes.isEmpty())
    return nullptr;
  CPaletteRecord record;
  if (CError* err = record.decode(bytes))
    return ORV_ERROR(err, getFullName());
  return applyRecord(record);
}

CError* CDynamicPalette::applyRecord(const CPaletteRecord& record) {
  CError* err = nullptr;
  isDeferring = true;
  for (const CPaletteRecord::CEntry* e : record.entries) {
    CDynamicColor* color = lookup(e->name);
    if (color == nullptr)
      continue;
    if (!err && e->tone >= 0)
      err = color->setAttrString(CString("tone"), toneText(e->tone), true);
    if (!err)
      err = color->setAttrDouble(CString("brightness"), e->brightness, true);
    if (!err)
      err = color->setAttrDouble(CString("contrast"), e->contrast, true);
    if (!err)
      err = color->setAttrDouble(CString("opacity"), e->opacity, true);
  }
  isDeferring = false;
  bool changed = false;
  for (int32_t i = 0; i < getChildCount(); ++i)
    if (CDynamicColor* color = dynamic_cast<CDynamicColor*>(getChild(i)))
      changed = color->recomputeIfDirty() || changed;
  if (changed)
    ++changeStamp;
  return err ? ORV_ERROR(err, getFullName()) : nullptr;
}

CError* CDynamicPalette::saveCache(const CByteArray& bytes) {
  if (sameBytes(bytes, lastCached))
    return nullptr;
  if (CError* err = CAppDataLocal::instance().save(CString(kCacheName), bytes, this, CAppData::kDataBlockId))
    return ORV_ERROR(err, getFullName());
  lastCached = bytes;
  return nullptr;
}

CError* CDynamicPalette::onPaletteParamChanged() {
  if (isWritingParam || paletteParam == nullptr)
    return nullptr;
  CByteArray bytes;
  if (CError* err = paletteParam->getRawValue(bytes))
    return ORV_ERROR(err, getFullName());
  if (CError* err = apply(bytes))
    return ORV_ERROR(err, getFullName());
  if (!bytes.isEmpty())
    logAndRelease(saveCache(bytes)); // a failed save keeps the colours applied
  if (CError* err = sendEvent(CString("palette-updated-from-param"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CDynamicPalette::uiParamRegistered(CUIParam* param) {
  if (param->getShortName() != CString(kParamName))
    return;
  paramBinding.bind(param);
  setPaletteParam(&paramBinding);
}

void CDynamicPalette::uiParamUnregistered(CUIParam* param) noexcept {
  if (param == nullptr || param != paramBinding.getUIParam())
    return;
  paramBinding.bind(nullptr);
  if (paletteParam == &paramBinding)
    paletteParam = nullptr;
}

CError* CDynamicPalette::uiParamValuesChanged(CUIParam* param, int32_t, int32_t) {
  // Nothing to apply before the record's information arrives.
  if (param != paramBinding.getUIParam() || !param->isActive())
    return nullptr;
  return onPaletteParamChanged();
}

CError* CDynamicPalette::writeToParam() {
  CByteArray bytes;
  encode(bytes);
  if (paletteParam != nullptr) {
    isWritingParam = true;
    CError* err = paletteParam->setRawValue(bytes, IPaletteParam::kUndoFlag);
    isWritingParam = false;
    if (err)
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = saveCache(bytes))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CDynamicPalette::fillColorList() {
  CValueList* list = dynamic_cast<CValueList*>(findChild(CString("color-list")));
  if (list == nullptr)
    return nullptr;
  CStringArray entries;
  for (int32_t i = 0; i < getChildCount(); ++i) {
    CObject* child = getChild(i);
    if (const CDynamicColor* color = dynamic_cast<const CDynamicColor*>(child)) {
      if (!color->isListed())
        continue;
      const CString name = color->getShortName();
      CString entry("[IMG=is.button#Color:", name);
      entry.append("] ");
      entry.append(color->getTitle());
      entry.append(";");
      entry.append(name);
      entries.add(entry);
    } else if (child->getTag() == CString("core:object") && !child->getAttrString("title").isEmpty()) {
      entries.add(child->getAttrString("title"));
    }
  }
  if (CError* err = list->setValues(entries))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CDynamicPalette::onColorChanged(CDynamicColor& /*color*/) noexcept {
  ++changeStamp;
}

CObject* CDynamicPalette::create() {
  return new CDynamicPalette();
}

void CDynamicPalette::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
