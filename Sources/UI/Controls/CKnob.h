#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "Other/CColor.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"
#include "UI/Controls/CKnobChannelValues.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CColorSwatch;
class CError;
class CGlobalSettings;
class CKnobLabels;
class CMultiChangeDisplay;
class CSpriteBlit;
class CUIParam;
class CUIParamController;
class CValueList;

// "ui:knob": the rotary control. Its child "ui-param" is the value it shows
// and its child "ui-param-controller" makes every edit: a press on the inner
// disc drags linearly, one on the ring drags linearly too, or with
// "radial-knob-mode" jumps to the pressed angle and follows it; a double-
// click resets, the wheel steps, Shift (or the other button) drags finely.
// Ctrl or a right-button drag takes the "linked-knob" knobs along by the
// same displayed change, Alt with "show-all-channels-bridge" on moves every
// active group. While the pointer is over the disc a glow fades in (0.15 s
// on the view clock, advanced by the window's "render"), and with
// "show-knob-labels" a value-label ring appears.
//
// Drawing: a strip of frames (style 1), a layered set marked by "BG"
// (style 2, with hairline, zero marker, glow, base pattern, LED, colour and
// indicator) or by "KnobTeeth" (style 4: static, teeth, pointer, static
// colour, light). The zero marker sits on the outer circle at the displayed
// value 0 when the range has one. With "is-use-knob-pointer-color" slot 2
// is a ramp built from the swatch's colour.
//
// A value reaching the knob during a drag from anywhere but the drag itself
// (the host, an echo, a program change) leaves the dragged knob where the
// drag put it; the release shows the newest value. Angles are in turns:
// left 0, up 0.25, right 0.5, down 0.75. Main thread only; paint only blits
// what prepareDraw made.
class CKnob : public CView, public CUIParamUpdateHandler {
public:
  struct CRange {
    int32_t first = 0;
    int32_t last = -1;
    bool isEmpty() const noexcept { return last < first; }
    int32_t start() const noexcept { return isEmpty() ? -1 : first; }
  };

  CKnob() noexcept = default;
  ~CKnob() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;

  // --- the interface parameter
  void uiParamRegistered(CUIParam* param) override;
  void uiParamUnregistered(CUIParam* param) noexcept override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t first, int32_t count) override;

  // --- input
  [[nodiscard]] CError* onMouseEnter() override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePressR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseReleaseR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;

  // --- class-table handlers
  [[nodiscard]] virtual CError* attrElement(CAttrValue& value);
  [[nodiscard]] virtual CError* onAdjustValue(CAttrMap& data);
  [[nodiscard]] virtual CError* onKnobLabelValuesChange();
  [[nodiscard]] virtual CError* onReadoutEnter();
  [[nodiscard]] virtual CError* onReadoutExit();
  [[nodiscard]] virtual CError* onWindowRender();

  // --- drawing
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  bool prepareDraw() override;
  void paint(const CPaintContext& context) override;

  // Starts a drag, or resets on a double-click; master: the knob this one follows.
  void beginDrag(bool forceLinear, bool isDoubleClick, bool isAlt, CKnob* masterKnob, bool isFromMeter, double x,
                 double y, bool isVertical);
  void endDrag();
  // The value of the point's angle, through the controller.
  void valueFromAngle(double x, double y);
  // 0 to 1 for a point; the dead zone snaps to 0 (its start half) or 1.
  static double angleToValue(double a, double zoneStart, double zoneEnd) noexcept;
  // The pointer ramp of a base colour (0 to 1 each): saturation raised up to
  // 65 % then brightness up to 35 % from entry 193 on; opacity 1.
  static void buildColorTable(CColor& ramp, double r, double g, double b);

  // --- channel and linked editing
  void collectChannelValues(CKnobChannelValues& out, bool onlyCurrentGroup);
  void applyChannelValues(const CKnobChannelValues& set, bool withEdit);
  double getDragDelta();
  void offsetAllChannels(double delta);
  void updateLinkedKnob();
  void setLinkedDrag(bool on, bool isDoubleClick, bool isAlt, double x, double y);
  [[nodiscard]] CError* showMultiChangeDisplay(bool shown);
  [[nodiscard]] CError* rebuildMultiChangeDisplay();

  // --- state, for tests and the labels
  int32_t getStyle() const noexcept { return style; }
  int32_t getElement() const noexcept { return element; }
  int32_t getDragMode() const noexcept { return dragMode; }
  double getNormValue() const noexcept { return normValue; }
  double getGlowLevel() const noexcept { return glowLevel; }
  bool isHoveredNow() const noexcept { return isHovered; }
  bool isListeningToRender() const noexcept { return isListeningRender; }
  bool areKnobLabelsShown() const noexcept { return areLabelsShown; }
  CKnobLabels* getKnobLabels() const noexcept { return knobLabels; }
  void getImagePos(int32_t& x, int32_t& y) const noexcept { x = imagePosX, y = imagePosY; }
  void getZeroMarkerPos(int32_t& x, int32_t& y) const noexcept { x = zeroMarkerX, y = zeroMarkerY; }
  double getCenterPxX() const noexcept { return centerPxX; }
  double getCenterPxY() const noexcept { return centerPxY; }
  double getInnerRadiusPx() const noexcept { return innerRadiusPx; }
  double getOuterRadiusPx() const noexcept { return outerRadiusPx; }
  CUIParamController* getController() const noexcept { return controller; }
  CUIParam* getUIParam() const noexcept { return uiParam; }
  int32_t getLinkedKnobCount() const noexcept { return linkedKnobs.count(); }
  const CColor& getPointerRamp() const noexcept { return pointerRamp; }
  // What prepareDraw chose: image index, layer, opacity and position of
  // each item, bottom first.
  struct CDrawItem {
    int32_t x = 0;
    int32_t y = 0;
    const CSpriteBlit* sprite = nullptr;
    int32_t image = -1;
    int32_t layer = 0;
    double opacity = 1.0;
  };
  const CArray<CDrawItem, 8>& getDrawItems() const noexcept { return drawItems; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // Relative tolerance of the value comparisons.
  static constexpr double kEpsilon = 2.2204461e-16;

  bool isEnabled() const noexcept { return !isEffectivelyDisabled(); }
  [[nodiscard]] CError* resolveUIParam();
  void updateHoverGlow();
  void updateRenderListening();
  [[nodiscard]] CError* updateKnobLabels();
  [[nodiscard]] CError* pressed(CAttrMap& data, bool right);
  void computeZeroMarker();
  CRange findImageRange(const CString& name) const;
  void addItem(int32_t image, bool direct, int32_t layer, double opacity, int32_t x, int32_t y);
  int32_t frameOf(const CRange& range, double t) const noexcept;
  void preparePointerColor();
  void nameColorSlot(int32_t slot, const CString& name);
  bool isSingleGroupParam();
  CGlobalSettings* settings();
  CString swatchColorName();
  // Runs a step of the knob's own edit: reports meanwhile are its own.
  template <class F>
  void ownEdit(F step) {
    const bool outer = !inOwnEdit;
    inOwnEdit = true;
    step();
    if (outer) {
      refreshValue();
      inOwnEdit = false;
    }
  }
  // The value shown from the parameter now (a local value tells no one of
  // its own edits).
  void refreshValue();

  double centerX = 0.0;
  double centerY = 0.0;
  int32_t dragMode = 0;
  CTarget<CColorSwatch*> colorSwatch;
  int32_t colorIndex = 0;
  double normValue = -1.0;
  int32_t imagePosX = 0, imagePosY = 0;
  int32_t zeroMarkerX = 0, zeroMarkerY = 0;
  double centerPxX = 0.0, centerPxY = 0.0;
  double innerRadiusPx = 0.0;
  double outerRadiusPx = 0.0;
  CRange rangeBase, rangeIndicator, rangeLed, rangeColor, rangeColorHover, rangeHairline, rangeHairlineZero;
  CRange rangePointer, rangeLight, rangeTeeth, rangeStatic, rangeStaticColor;
  CKnobChannelValues dragStartValues;
  double dragStartViewX = 0.0, dragStartViewY = 0.0;
  CArray<CDrawItem, 8> drawItems;
  int32_t style = 0;
  int32_t element = 0;
  CTarget<CGlobalSettings*> globalSettings;
  double glowLevel = 0.0;
  double glowStartTime = -1.0;
  bool glowTarget = false;
  double innerRadius = 0.0;
  bool ctrlAtPress = false;
  bool isHovered = false;
  bool isGlowAnimating = false;
  bool isKnobLabels = false;
  bool areLabelsShown = false;
  bool isLinkInversed = false;
  bool isReadoutEntered = false;
  bool lastMeterDirection = false;
  bool isUseKnobPointerColor = false;
  bool isLinkedDragActive = false;
  bool isListeningRender = false;
  bool inOwnEdit = false;
  CString renderSender;
  CTarget<CView*> labelMin;
  CTarget<CView*> labelMax;
  CTarget<CValueList*> labelValues;
  CKnobLabels* knobLabels = nullptr;
  CColor pointerRamp;
  int32_t pointerRampStamp = -1;
  CPtrArray<CTarget<CKnob*>> linkedKnobs;
  CTarget<CMultiChangeDisplay*> multiChangeDisplay;
  double outerRadius = 0.0;
  CUIParam* uiParam = nullptr;
  CUIParamController* controller = nullptr;
  double zoneStart = 0.0;
  double zoneEnd = 0.0;
};

} // namespace orv
