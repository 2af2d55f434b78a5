#pragma once

#include "Core/CTarget.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CButton;
class CClassInfo;
class CColorFill;
class CDynamicColor;
class CError;
class CPicture;
class CReadOut;
class CTextView;
class CUIParam;
class CValueList;

// "ui:color-picker": the colour editor. It draws nothing itself; it ties
// together the views its attributes name (paths relative to it): the
// colour list ("color-list", shown in "color-list-object", whose selected
// paragraph picks the colour "ui.palette.NAME"), a saturation/value square
// ("grad", 256 x 256 units, marker "grad-selector" centred 15 units in)
// over a fill of the pure hue ("color-fill"), a hue strip ("spec", 256
// high, marker "spec-selector"), the hexadecimal read-out
// ("color-readout"), three simple-mode sliders' parameters for brightness,
// contrast and opacity, the "Enable" check box and five rows it fades or
// hides by the colour's editable features.
//
// Edits are marked pending and written into the colour's attributes at the
// next "tick" of "update-timer", at most once per kind and in the order
// tone, brightness, contrast, enabled, opacity; a tick that wrote anything
// then stores the palette in its parameter, one undo entry. A refresh (a
// new selection, a palette change from the parameter) sets every control
// from the colour and clears the pending marks, so opening the editor
// writes nothing. Main thread only.
class CColorPicker : public CView {
public:
  CColorPicker() noexcept = default;
  ~CColorPicker() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;

  // --- class table, in its order
  [[nodiscard]] virtual CError* onBrightnessUpdate();
  [[nodiscard]] virtual CError* onColorReadoutChanged();
  [[nodiscard]] virtual CError* onColorIndexUpdate();
  [[nodiscard]] virtual CError* onContrastUpdate();
  [[nodiscard]] virtual CError* onEnabledUpdate();
  [[nodiscard]] virtual CError* onOpacityUpdate();
  [[nodiscard]] virtual CError* onPaletteUpdatedFromParam();
  [[nodiscard]] virtual CError* onUpdateTimer();

  // (x, y) in window pixels from the square's or the strip's top-left
  // corner: S and V, or the hue with its fill, and the marker. Nothing
  // while the window has no scale yet.
  void setGradPoint(double x, double y);
  void setSpecPoint(double x, double y);
  // Every control from the colour being edited.
  [[nodiscard]] CError* refreshFromColor();
  // The selection as "rrggbb" into the read-out (only for a colour with t).
  [[nodiscard]] CError* updateReadout();
  // Both markers and the hue from the read-out's text, when it is a colour.
  void updateSelectorsFromReadout();

  double getSaturation() const noexcept { return saturation; }
  double getValue() const noexcept { return hsvValue; }
  const double* getHueColor() const noexcept { return hueColor; }
  bool isTonePendingNow() const noexcept { return isTonePending; }
  // The five pending marks as letters: t(one), b(rightness), c(ontrast),
  // e(nabled), o(pacity).
  CString getPendingMarks() const;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // The colour being edited, or null.
  CDynamicColor* editedColor();
  // Logs "target null" once per selection.
  void logTargetNull();
  // The view's scale, or 0 before the layout gave it one.
  double scale() const noexcept;
  // The attribute with its handlers run at once.
  [[nodiscard]] CError* setNumber(CObject* object, const char* name, double value);
  [[nodiscard]] CError* setInt(CObject* object, const char* name, int32_t value);
  // The value of a slider's parameter as a number (0 when it is none).
  double sliderValue(CTarget<CUIParam*>& param);
  // The palette into its parameter (one undo entry) after a write.
  [[nodiscard]] CError* storePalette();
  // One tick's steps; wrote says whether an attribute was written.
  [[nodiscard]] CError* writePending(bool& wrote);

  CTarget<CUIParam*> brightnessParam;
  CTarget<CColorFill*> colorFill;
  CTarget<CValueList*> colorList;
  CTarget<CTextView*> colorListObject;
  CTarget<CReadOut*> colorReadout;
  CTarget<CUIParam*> contrastParam;
  CTarget<CView*> editGroupBrightness;
  CTarget<CView*> editGroupContrast;
  CTarget<CView*> editGroupEnabled;
  CTarget<CView*> editGroupOpacity;
  CTarget<CView*> editGroupTone;
  CTarget<CButton*> enabledCheckbox;
  CTarget<CPicture*> grad;
  CTarget<CPicture*> gradSelector;
  double saturation = 0.0;
  double hsvValue = 0.0;
  bool isUpdatingTone = false;
  bool isGradDragging = false;
  bool isSpecDragging = false;
  CTarget<CUIParam*> opacityParam;
  bool isBrightnessPending = false;
  bool isContrastPending = false;
  bool isEnabledPending = false;
  bool isOpacityPending = false;
  bool isTonePending = false;
  CTarget<CPicture*> spec;
  double hueColor[3] = {0.0, 0.0, 0.0};
  CTarget<CPicture*> specSelector;
  CTarget<CDynamicColor*> color;
  // Only heard from: any object that sends "tick" serves.
  CTarget<CObject*> updateTimer;
  bool isNullLogged = false;
};

} // namespace orv
