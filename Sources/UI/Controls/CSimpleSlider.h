#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CPreparedImage.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CGlobalSettings;
class CMultiChangeDisplay;
class CUIParamController;

// "ui:simple-slider": a knob that moves along a pit and shows the normalised
// value of its interface parameter; its child ".ui-param-controller" turns
// drags, wheel notches and double-clicks into values. Six images from its
// "image-set-range": 0 the knob ("CSSliderBar", "_Hover" while hovered), 1
// the knob while dragged, 2 to 4 the pit's start cap, middle (repeated
// along the pit) and end cap ("CSSliderBarPit"), 5 the knob's shadow
// ("Shadow", not while dragging or with "ui-style-shadow-hidden"); each is
// drawn centred on its point. The knob point runs from the view's start +
// half the knob (value 0) over the view's length less the knob (value 1),
// centred across; only a press within 0.8 x the knob's size around it
// counts. A drag moves 2 x the drag precision ("ui.global-settings"; 1
// without it) per point and leaves the cursor on the knob where it was
// grabbed. "is-vertical" picks the axis; "multichange-display" the
// pop-over Alt opens.
class CSimpleSlider : public CView, public CUIParamUpdateHandler {
public:
  static constexpr int32_t kImageCount = 6;
  enum { kKnob = 0, kKnobDragged = 1, kPitStart = 2, kPitMiddle = 3, kPitEnd = 4, kShadow = 5 };

  CSimpleSlider() noexcept = default;
  ~CSimpleSlider() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  bool prepareDraw() override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;
  // The value as a bool (false when it does not convert); redraws the view.
  [[nodiscard]] virtual CError* attrUiStyleShadowHidden(CAttrValue& value);
  // The knob's size in units.
  [[nodiscard]] CError* updateContentSize() override;

  bool isShadowHidden() const noexcept { return shadowHidden; }
  bool isHovered() const noexcept { return isHover; }
  bool isVerticalSlider() const noexcept { return isVertical; }
  double getValue() const noexcept { return value; }
  int32_t getKnobX() const noexcept { return knobX; }
  int32_t getKnobY() const noexcept { return knobY; }
  int32_t getTrackOriginX() const noexcept { return trackOriginX; }
  int32_t getTrackOriginY() const noexcept { return trackOriginY; }
  double getTravel() const noexcept { return travel; }
  double getKnobWidth() const noexcept { return knobWidth; }
  double getKnobHeight() const noexcept { return knobHeight; }
  int32_t getPitLayer(int32_t i) const noexcept { return pitLayers[i]; }
  CUIParamController* getController() const noexcept { return controller; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  // Moves the knob point along the axis to the value.
  void placeKnob() noexcept;
  // Whether a point relative to the area's origin lies in the knob's hot rectangle.
  bool isOverKnob(double x, double y) const noexcept;
  bool isDragging() const noexcept;
  // Draws the image centred on the point, within the clip.
  void drawCentred(const CPaintContext& context, const CPreparedImage& image, int32_t x, int32_t y,
                   int32_t layer, bool tileX, bool tileY) const;
  void prepareIn(const char* colorName, const CString& state, int32_t first, int32_t last);

  double grabOffsetX = 0.0;
  double grabOffsetY = 0.0;
  int32_t knobX = 0;
  int32_t knobY = 0;
  int32_t trackOriginX = 0;
  int32_t trackOriginY = 0;
  double knobWidth = 0.0;
  double knobHeight = 0.0;
  double travel = 0.0;
  int32_t pitX[3] = {};
  int32_t pitY[3] = {};
  int32_t pitLayers[3] = {};
  CPreparedImage images[kImageCount];
  CTarget<CGlobalSettings*> globalSettings;
  bool isHover = false;
  bool shadowHidden = false;
  bool isVertical = false;
  CTarget<CMultiChangeDisplay*> multiChangeDisplay;
  double value = 0.0;
  CUIParamController* controller = nullptr;
};

} // namespace orv
