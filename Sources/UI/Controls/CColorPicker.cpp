#include "UI/Controls/CColorPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringArray.h"
#include "Other/ColorFunctions.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CColorFill.h"
#include "UI/Controls/CControlCreator.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CReadOut.h"

namespace orv {

namespace {

// The square and the strip, in units; the square's marker centre.
constexpr double kSide = 256.0;
constexpr double kMarkerCentre = 15.0;

inline bool hasT(const CDynamicColor* c) noexcept {
  return c != nullptr && c->hasFeature(CDynamicColor::kFeatureT);
}

void initTarget(CTargetBase& target, CObject* owner, const char* attrName) {
  target.init(owner, emptyString, emptyString, nullptr, CString(attrName));
  target.isRequired = true;
}

} // namespace

CObject* CColorPicker::create() {
  return CControlCreator<CColorPicker>::create();
}

CColorPicker::~CColorPicker() = default;

void CColorPicker::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_EVENT(info, "brightness-update", CColorPicker, onBrightnessUpdate);
  ORV_BIND_EVENT(info, "color-index-update", CColorPicker, onColorIndexUpdate);
  ORV_BIND_EVENT(info, "color-readout-changed", CColorPicker, onColorReadoutChanged);
  ORV_BIND_EVENT(info, "contrast-update", CColorPicker, onContrastUpdate);
  ORV_BIND_EVENT(info, "enabled-update", CColorPicker, onEnabledUpdate);
  ORV_BIND_EVENT(info, "opacity-update", CColorPicker, onOpacityUpdate);
  ORV_BIND_EVENT(info, "palette-updated-from-param", CColorPicker, onPaletteUpdatedFromParam);
  ORV_BIND_EVENT(info, "update-timer", CColorPicker, onUpdateTimer);
}

CError* CColorPicker::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  isUpdatingTone = isGradDragging = isSpecDragging = false;
  isBrightnessPending = isContrastPending = isEnabledPending = isOpacityPending = isTonePending = true;
  return nullptr;
}

CError* CColorPicker::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  initTarget(colorFill, this, "color-fill");
  initTarget(colorList, this, "color-list");
  initTarget(colorListObject, this, "color-list-object");
  initTarget(colorReadout, this, "color-readout");
  initTarget(grad, this, "grad");
  initTarget(gradSelector, this, "grad-selector");
  initTarget(spec, this, "spec");
  initTarget(specSelector, this, "spec-selector");
  initTarget(updateTimer, this, "update-timer");
  initTarget(brightnessParam, this, "brightness-param");
  initTarget(contrastParam, this, "contrast-param");
  initTarget(enabledCheckbox, this, "enabled-checkbox");
  initTarget(opacityParam, this, "opacity-param");
  initTarget(editGroupBrightness, this, "edit-group-brightness");
  initTarget(editGroupContrast, this, "edit-group-contrast");
  initTarget(editGroupEnabled, this, "edit-group-enabled");
  initTarget(editGroupOpacity, this, "edit-group-opacity");
  initTarget(editGroupTone, this, "edit-group-tone");
  setGradPoint(0.0, 0.0);
  setSpecPoint(0.0, 0.0);
  colorListObject.listenEvent(CString("selected-paragraph-changed"), CString("color-index-update"));
  brightnessParam.listenEvent(CString("value-changed"), CString("brightness-update"));
  colorReadout.listenEvent(CString("text-changed"), CString("color-readout-changed"));
  contrastParam.listenEvent(CString("value-changed"), CString("contrast-update"));
  enabledCheckbox.listenEvent(CString("state-changed"), CString("enabled-update"));
  opacityParam.listenEvent(CString("value-changed"), CString("opacity-update"));
  updateTimer.listenEvent(CString("tick"), CString("update-timer"));
  if (CError* err = onColorIndexUpdate())
    return ORV_ERROR(err, getFullName());
  listenObject(CString("ui.palette"), CString("palette-updated-from-param"), CString("palette-updated-from-param"));
  return nullptr;
}

// --- pending marks

CError* CColorPicker::onBrightnessUpdate() {
  isBrightnessPending = true;
  return nullptr;
}

CError* CColorPicker::onContrastUpdate() {
  isContrastPending = true;
  return nullptr;
}

CError* CColorPicker::onEnabledUpdate() {
  isEnabledPending = true;
  return nullptr;
}

CError* CColorPicker::onOpacityUpdate() {
  isOpacityPending = true;
  return nullptr;
}

CError* CColorPicker::onColorIndexUpdate() {
  if (CError* err = refreshFromColor())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CColorPicker::onPaletteUpdatedFromParam() {
  if (CError* err = refreshFromColor())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CString CColorPicker::getPendingMarks() const {
  CString out;
  if (isTonePending)
    out.append("t");
  if (isBrightnessPending)
    out.append("b");
  if (isContrastPending)
    out.append("c");
  if (isEnabledPending)
    out.append("e");
  if (isOpacityPending)
    out.append("o");
  return out;
}

// --- helpers

double CColorPicker::scale() const noexcept {
  const double s = getDisplayScale();
  return std::isfinite(s) && s > 0.0 ? s : 0.0;
}

CDynamicColor* CColorPicker::editedColor() {
  return color.getDefaultPath().isEmpty() ? nullptr : color.get();
}

void CColorPicker::logTargetNull() {
  if (isNullLogged)
    return;
  isNullLogged = true;
  const CString& name = getFullName();
  if (name.isEmpty()) {
    log("target null");
    return;
  }
  CString line("target null // ");
  line.append(name);
  log(line);
}

CError* CColorPicker::setNumber(CObject* object, const char* name, double value) {
  if (object == nullptr)
    return nullptr;
  if (CError* err = object->setAttrDouble(CString(name), value, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CColorPicker::setInt(CObject* object, const char* name, int32_t value) {
  if (object == nullptr)
    return nullptr;
  if (CError* err = object->setAttrInt(CString(name), value, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

double CColorPicker::sliderValue(CTarget<CUIParam*>& param) {
  CUIParam* p = param.get();
  if (p == nullptr)
    return 0.0;
  bool ok = false;
  const double v = p->getAttrString("shared-attribute-value").toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

CError* CColorPicker::storePalette() {
  CDynamicPalette* palette = findPalette();
  if (palette == nullptr)
    return nullptr;
  if (CError* err = palette->writeToParam())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- geometry

void CColorPicker::setGradPoint(double x, double y) {
  const double s = scale();
  if (s == 0.0)
    return;
  saturation = std::clamp(x / s / kSide, 0.0, 1.0);
  hsvValue = 1.0 - std::clamp(y / s / kSide, 0.0, 1.0);
  if (CPicture* marker = gradSelector.get()) {
    marker->getArea().setOuterBorderLeft((saturation * kSide - kMarkerCentre) * s);
    marker->getArea().setOuterBorderTop(((1.0 - hsvValue) * kSide - kMarkerCentre) * s);
  }
}

void CColorPicker::setSpecPoint(double /*x*/, double y) {
  const double s = scale();
  if (s == 0.0)
    return;
  const double h = 1.0 - std::clamp(y / s / kSide, 0.0, 1.0);
  hueToRgb(h, hueColor[0], hueColor[1], hueColor[2]);
  if (CColorFill* fill = colorFill.get()) {
    fill->getFillColor().setShaded(CAttrValue::roundToInt(hueColor[0] * 255.0),
                                   CAttrValue::roundToInt(hueColor[1] * 255.0),
                                   CAttrValue::roundToInt(hueColor[2] * 255.0), 0.5, 1.0, 0.0);
    fill->invalidate();
  }
  if (CPicture* marker = specSelector.get())
    marker->getArea().setOuterBorderTop(h * -kSide * s);
}

// --- read-out

CError* CColorPicker::updateReadout() {
  CDynamicColor* c = editedColor();
  if (!hasT(c))
    return nullptr;
  CReadOut* readout = colorReadout.get();
  if (readout == nullptr)
    return nullptr;
  int32_t bytes[3];
  for (int i = 0; i < 3; ++i) {
    const double hue = hueColor[i];
    const double mixed = std::clamp((1.0 - hue) * (1.0 - saturation) + hue, 0.0, 1.0);
    bytes[i] = std::clamp(CAttrValue::roundToInt(mixed * hsvValue * 255.0), 0, 255);
  }
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", unsigned(bytes[0]), unsigned(bytes[1]), unsigned(bytes[2]));
  CAttrValue value;
  value.setText(CString(text));
  if (CError* err = readout->setAttrValue(CString("title"), value, true))
    return ORV_ERROR(err, getFullName());
  isTonePending = false;
  return nullptr;
}

void CColorPicker::updateSelectorsFromReadout() {
  if (isUpdatingTone)
    return;
  CReadOut* readout = colorReadout.get();
  if (readout == nullptr)
    return;
  const int32_t tone = parseHexColor(readout->getAttrString("title"));
  if (tone == -1)
    return;
  double h = 0.0, sat = 0.0, v = 0.0;
  CColor::rgbToHsv(((tone >> 16) & 0xFF) / 255.0, ((tone >> 8) & 0xFF) / 255.0, (tone & 0xFF) / 255.0, h, sat, v);
  const double s = scale();
  setSpecPoint(0.0, (1.0 - h) * kSide * s);
  setGradPoint(sat * kSide * s, (1.0 - v) * kSide * s);
}

// --- refresh

CError* CColorPicker::refreshFromColor() {
  CTextView* list = colorListObject.get();
  CValueList* values = colorList.get();
  if (list == nullptr || values == nullptr || list->getWrapper() == nullptr)
    return nullptr;
  const int32_t i = list->getWrapper()->getSelectedRow();
  CString item;
  if (i >= 0 && i < values->values.count())
    item = *values->values[i];
  CStringArray parts;
  item.split(parts, ';', false, true);
  if (parts.count() != 2)
    return nullptr;
  CString path("ui.palette.");
  path.append(*parts[1]);
  color.init(this, path, emptyString, nullptr, emptyString);
  color.isRequired = true;
  isNullLogged = false;
  CDynamicColor* c = color.get();
  if (c == nullptr)
    return nullptr;
  const bool b = c->hasFeature(CDynamicColor::kFeatureB), cf = c->hasFeature(CDynamicColor::kFeatureC);
  const bool e = c->hasFeature(CDynamicColor::kFeatureE), o = c->hasFeature(CDynamicColor::kFeatureO);
  const bool t = c->hasFeature(CDynamicColor::kFeatureT);

  if (CReadOut* readout = colorReadout.get()) {
    CAttrValue tone;
    tone.setText(c->getAttrString("tone"));
    if (CError* err = readout->setAttrValue(CString("title"), tone, true))
      return ORV_ERROR(err, getFullName());
  }
  const double range = c->editableBrightnessMax - c->editableBrightnessMin;
  // An empty editable range reads 0.
  const double level = range > 0.0 ? std::clamp((c->brightness - c->editableBrightnessMin) / range, 0.0, 1.0) : 0.0;
  if (CError* err = setNumber(brightnessParam.get(), "shared-attribute-value", level))
    return ORV_ERROR(err, getFullName());
  if (CButton* box = enabledCheckbox.get()) {
    if (CError* err = setInt(box, "is-active", c->enabled ? 1 : 0))
      return ORV_ERROR(err, getFullName());
    if (CError* err = setInt(box->getParentView(), "checked", c->enabled ? 1 : 0))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = setNumber(contrastParam.get(), "shared-attribute-value", 1.0 - c->contrast))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setNumber(opacityParam.get(), "shared-attribute-value", c->opacity))
    return ORV_ERROR(err, getFullName());
  CView* const shownByT[] = {grad.get(), spec.get()};
  for (CView* v : shownByT)
    if (CError* err = setInt(v, "opacity", t ? 1 : 0))
      return ORV_ERROR(err, getFullName());
  CView* const markers[] = {gradSelector.get(), specSelector.get()};
  for (CView* v : markers)
    if (CError* err = setInt(v, "is-hidden", t ? 0 : 1))
      return ORV_ERROR(err, getFullName());
  const struct {
    CView* row;
    bool shown;
  } rows[] = {
      {editGroupBrightness.get(), b}, {editGroupContrast.get(), cf}, {editGroupEnabled.get(), b},
      {editGroupOpacity.get(), o},    {editGroupTone.get(), t},
  };
  for (const auto& r : rows)
    if (CError* err = setInt(r.row, "opacity", r.shown ? 1 : 0))
      return ORV_ERROR(err, getFullName());
  // A switchable colour is turned on and off by the check box, not dimmed.
  if (CError* err = setInt(editGroupBrightness.get(), "is-hidden", e ? 1 : 0))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setInt(editGroupEnabled.get(), "is-hidden", e ? 0 : 1))
    return ORV_ERROR(err, getFullName());
  updateSelectorsFromReadout();
  // What the controls now show is the colour: nothing is left to write.
  isTonePending = isBrightnessPending = isContrastPending = isEnabledPending = isOpacityPending = false;
  return nullptr;
}

// --- the tick

CError* CColorPicker::writePending(bool& wrote) {
  if (isTonePending) {
    CDynamicColor* c = editedColor();
    if (c == nullptr) {
      logTargetNull();
      return nullptr;
    }
    if (CError* err = updateReadout())
      return ORV_ERROR(err, getFullName());
    CReadOut* readout = colorReadout.get();
    if (hasT(c) && readout != nullptr) {
      isUpdatingTone = true;
      CAttrValue tone;
      tone.setText(readout->getAttrString("title"));
      CError* err = c->setAttrValue(CString("tone"), tone, true);
      isUpdatingTone = false;
      if (err)
        return ORV_ERROR(err, getFullName());
      wrote = true;
    }
  }
  if (isBrightnessPending) {
    isBrightnessPending = false;
    CDynamicColor* c = editedColor();
    if (c == nullptr) {
      logTargetNull();
      return nullptr;
    }
    if (c->hasFeature(CDynamicColor::kFeatureB) && !c->hasFeature(CDynamicColor::kFeatureE)) {
      const double lo = c->editableBrightnessMin, hi = c->editableBrightnessMax;
      if (CError* err = setInt(c, "brightness", CAttrValue::roundToInt(lo + sliderValue(brightnessParam) * (hi - lo))))
        return ORV_ERROR(err, getFullName());
      wrote = true;
    }
  }
  if (isContrastPending) {
    isContrastPending = false;
    CDynamicColor* c = editedColor();
    if (c == nullptr) {
      logTargetNull();
      return nullptr;
    }
    if (c->hasFeature(CDynamicColor::kFeatureC)) {
      if (CError* err = setNumber(c, "contrast", 1.0 - sliderValue(contrastParam)))
        return ORV_ERROR(err, getFullName());
      wrote = true;
    }
  }
  if (isEnabledPending) {
    isEnabledPending = false;
    CDynamicColor* c = editedColor();
    if (c == nullptr) {
      logTargetNull();
      return nullptr;
    }
    CButton* box = enabledCheckbox.get();
    if (c->hasFeature(CDynamicColor::kFeatureB) && c->hasFeature(CDynamicColor::kFeatureE) && box != nullptr) {
      const double level = box->isChecked() ? c->editableBrightnessMax : c->editableBrightnessMin;
      if (CError* err = setNumber(c, "brightness", level))
        return ORV_ERROR(err, getFullName());
      wrote = true;
    }
  }
  if (isOpacityPending) {
    isOpacityPending = false;
    CDynamicColor* c = editedColor();
    if (c == nullptr) {
      logTargetNull();
      return nullptr;
    }
    if (c->hasFeature(CDynamicColor::kFeatureO)) {
      if (CError* err = setNumber(c, "opacity", sliderValue(opacityParam)))
        return ORV_ERROR(err, getFullName());
      wrote = true;
    }
  }
  return nullptr;
}

CError* CColorPicker::onUpdateTimer() {
  bool wrote = false;
  CError* err = writePending(wrote);
  // What was written before a failure is stored all the same.
  if (wrote) {
    CError* stored = storePalette();
    if (err == nullptr)
      err = stored;
    else
      logAndRelease(stored);
  }
  return err != nullptr ? ORV_ERROR(err, getFullName()) : nullptr;
}

CError* CColorPicker::onColorReadoutChanged() {
  CDynamicColor* c = editedColor();
  CReadOut* readout = colorReadout.get();
  if (!hasT(c) || readout == nullptr)
    return nullptr;
  CAttrValue tone;
  tone.setText(readout->getAttrString("title"));
  if (CError* err = c->setAttrValue(CString("tone"), tone, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = storePalette())
    return ORV_ERROR(err, getFullName());
  // The typed colour shows on the square and the strip at once.
  updateSelectorsFromReadout();
  return nullptr;
}

// --- mouse

CError* CColorPicker::onMousePress(CAttrMap& data) {
  double x = 0.0, y = 0.0;
  CPicture* square = grad.get();
  if (square != nullptr && square->getMousePos(x, y)) {
    if (hasT(editedColor())) {
      isGradDragging = true;
      setGradPoint(x, y);
      isTonePending = true;
    }
    return nullptr;
  }
  CPicture* strip = spec.get();
  if (strip != nullptr && strip->getMousePos(x, y)) {
    if (hasT(editedColor())) {
      isSpecDragging = true;
      setSpecPoint(x, y);
      isTonePending = true;
    }
    return nullptr;
  }
  if (CError* err = CView::onMousePress(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CColorPicker::onMouseMove(CAttrMap& data) {
  double x = 0.0, y = 0.0;
  if (isGradDragging) {
    if (CPicture* square = grad.get()) {
      square->getMousePos(x, y, false, false);
      setGradPoint(x, y);
      isTonePending = true;
    }
    return nullptr;
  }
  if (!isSpecDragging) {
    if (CError* err = CView::onMouseMove(data))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  CPicture* strip = spec.get();
  if (strip != nullptr && hasT(editedColor())) {
    strip->getMousePos(x, y, false, false);
    setSpecPoint(x, y);
    isTonePending = true;
  }
  return nullptr;
}

CError* CColorPicker::onMouseRelease(CAttrMap& data) {
  isGradDragging = isSpecDragging = false;
  if (CError* err = CView::onMouseRelease(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
