#include "UI/CDynamicColor.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Other/ColorFunctions.h"

namespace orv {

CError* CDynamicColor::postInit() {
  if (CError* err = CObject::postInit())
    return ORV_ERROR(err, getFullName());
  isInitialised = true;
  recompute();
  return nullptr;
}

uint8_t CDynamicColor::parseFeatures(const CString& text) noexcept {
  uint8_t out = 0;
  bool setting = true;
  for (int32_t i = 0; i < text.length(); ++i) {
    uint8_t bit = 0;
    switch (text.charAt(i)) {
    case '+': setting = true; continue;
    case '-': setting = false; continue;
    case 'b': bit = kFeatureB; break;
    case 'c': bit = kFeatureC; break;
    case 'e': bit = kFeatureE; break;
    case 'o': bit = kFeatureO; break;
    case 't': bit = kFeatureT; break;
    default: continue;
    }
    out = setting ? uint8_t(out | bit) : uint8_t(out & ~bit);
  }
  return out;
}

CDynamicColor::IOwner* CDynamicColor::owner() const noexcept {
  return dynamic_cast<IOwner*>(getParent());
}

void CDynamicColor::recompute() noexcept {
  if (!isInitialised)
    return;
  IOwner* o = owner();
  if (o != nullptr && o->isDeferringColors()) {
    isDirty = true;
    return;
  }
  rebuild();
  if (o != nullptr)
    o->onColorChanged(*this);
}

bool CDynamicColor::recomputeIfDirty() noexcept {
  if (!isDirty)
    return false;
  rebuild();
  return true;
}

void CDynamicColor::rebuild() noexcept {
  isDirty = false;
  enabled = brightness > 0.0;
  // A colour that can be switched off paints nothing while off.
  const double shown = hasFeature(kFeatureE) && !enabled ? 0.0 : opacity;
  ramp.setShaded((tone >> 16) & 0xFF, (tone >> 8) & 0xFF, tone & 0xFF, contrast, shown, brightness);
}

CError* CDynamicColor::setNumber(double& field, CAttrValue& value, const char* name, bool rebuild) {
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v)) {
    CString text;
    value.getText(text);
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CDynamicColor_setNumber_Bad Invalid value '%1' of '%2'.",
                     text, CString(name));
  }
  field = v;
  if (rebuild)
    recompute();
  return nullptr;
}

CError* CDynamicColor::onAttrTone(CAttrValue& value) {
  CString text;
  value.getText(text);
  const int32_t parsed = parseHexColor(text);
  if (parsed < 0 || parsed > 0xFFFFFF)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CDynamicColor_onAttrTone_Bad Invalid color tone '%1'.",
                     text);
  tone = parsed;
  recompute();
  return nullptr;
}
CError* CDynamicColor::onAttrBrightness(CAttrValue& value) {
  return setNumber(brightness, value, "brightness", true);
}
CError* CDynamicColor::onAttrContrast(CAttrValue& value) {
  return setNumber(contrast, value, "contrast", true);
}
CError* CDynamicColor::onAttrOpacity(CAttrValue& value) {
  return setNumber(opacity, value, "opacity", true);
}
CError* CDynamicColor::onAttrEditableFeatures(CAttrValue& value) {
  CString text;
  value.getText(text);
  features = parseFeatures(text);
  recompute();
  return nullptr;
}
CError* CDynamicColor::onAttrEditableBrightnessMin(CAttrValue& value) {
  return setNumber(editableBrightnessMin, value, "editable-brightness-min", false);
}
CError* CDynamicColor::onAttrEditableBrightnessMax(CAttrValue& value) {
  return setNumber(editableBrightnessMax, value, "editable-brightness-max", false);
}

CObject* CDynamicColor::create() {
  return new CDynamicColor();
}

void CDynamicColor::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "tone", CDynamicColor, onAttrTone);
  ORV_BIND_ATTR(info, "brightness", CDynamicColor, onAttrBrightness);
  ORV_BIND_ATTR(info, "contrast", CDynamicColor, onAttrContrast);
  ORV_BIND_ATTR(info, "opacity", CDynamicColor, onAttrOpacity);
  ORV_BIND_ATTR(info, "editable-features", CDynamicColor, onAttrEditableFeatures);
  ORV_BIND_ATTR(info, "editable-brightness-min", CDynamicColor, onAttrEditableBrightnessMin);
  ORV_BIND_ATTR(info, "editable-brightness-max", CDynamicColor, onAttrEditableBrightnessMax);
}

} // namespace orv
