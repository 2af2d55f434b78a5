#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Other/CIntRect.h"
#include "UI/CViewBaseState.h"
#include "UI/CViewRect.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// The fourth level of the view chain: the view in its layout and in the
// redraw. It parses borders, keeps the disabled, hidden, opacity and
// z-order settings, and queues the view's area for re-placing, re-measuring
// and redraw in its window's layout. invalidate does nothing while the view
// is being prepared, is not shown, not yet placed, or has no window.
class CViewBasePlacement : public CViewBaseState {
public:
  // Blank-separated tokens of side letters B, L, R, T (none: all four), an
  // optional "*" and a number, times the display scale when scaled and
  // rounded half away from zero when round. A malformed token is logged
  // ("Invalid border syntax: '%s' (1)" or "(2)", with the view's full name);
  // the outputs are then left as they were and the result is false.
  bool parseBorder(const CString& text, double& left, double& top, double& right, double& bottom, bool round,
                   bool scaled);
  // A change runs the mouse-exit handling (when disabling), then
  // notifyDisabledChanged; setting the current value does nothing.
  [[nodiscard]] CError* setDisabled(bool value);
  // Recomputes the effective flag, redraws and tells every child view.
  virtual void notifyDisabledChanged();
  // 0 to 1; a change redraws.
  void setOpacity(double value);
  void invalidate() override;
  // A view that moved is drawn again whole: the rectangles of its partial
  // redraws name its old place, and the sectors' caches hold it there.
  void areaMoved() override { invalidate(); }
  // A rectangle in the view's coordinates (from its area's origin).
  void invalidateRect(double x, double y, double width, double height);
  // Runs the window's pending layout update now.
  [[nodiscard]] CError* updateLayout();
  // 0.99 or more: the view hides what lies under its opaque rectangle.
  virtual double getOpaqueCoverage() const { return 0.0; }
  // A hidden view's pixels leave the sectors: the root view drops the view
  // with its own whole rectangle (the rectangle given is not used).
  virtual void invalidateArea(const CIntRect& rect, CObject* view);

  bool isWholeDirty() const noexcept { return wholeDirty; }
  // Pending redraw rectangles in window pixels (while not wholly dirty).
  const CArray<CViewRect>& getDirtyRects() const noexcept { return dirtyRects; }
  // The render pass took the redraw.
  void clearDirty() noexcept;
  int32_t getPreparedPaint() const noexcept { return preparedPaint; }

  [[nodiscard]] virtual CError* attrIsDisabled(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsHidden(CAttrValue& value);
  [[nodiscard]] virtual CError* attrOpacity(CAttrValue& value);
  [[nodiscard]] virtual CError* attrDrawOpacity(CAttrValue& value);
  [[nodiscard]] virtual CError* attrZIndex(CAttrValue& value);
  [[nodiscard]] virtual CError* attrOuterBorder(CAttrValue& value);
  [[nodiscard]] virtual CError* attrInnerBorder(CAttrValue& value);
  [[nodiscard]] virtual CError* attrSpread(CAttrValue& value);
  [[nodiscard]] virtual CError* attrCompactWidth(CAttrValue& value);
  [[nodiscard]] virtual CError* attrCompactHeight(CAttrValue& value);
  [[nodiscard]] virtual CError* attrOffsetX(CAttrValue& value);
  [[nodiscard]] virtual CError* attrOffsetY(CAttrValue& value);
  [[nodiscard]] virtual CError* attrRatioX(CAttrValue& value);
  [[nodiscard]] virtual CError* attrRatioY(CAttrValue& value);
  [[nodiscard]] virtual CError* attrMinRatioX(CAttrValue& value);
  [[nodiscard]] virtual CError* attrMinRatioY(CAttrValue& value);
  [[nodiscard]] virtual CError* attrPlacement(CAttrValue& value);
  [[nodiscard]] virtual CError* attrPlacementMatch(CAttrValue& value);
  [[nodiscard]] virtual CError* attrWidth(CAttrValue& value);
  [[nodiscard]] virtual CError* attrHeight(CAttrValue& value);
  [[nodiscard]] virtual CError* attrMinWidth(CAttrValue& value);
  [[nodiscard]] virtual CError* attrMinHeight(CAttrValue& value);
  [[nodiscard]] virtual CError* attrUnclipLevel(CAttrValue& value);

  static void registerEvents(CClassInfo* info);

protected:
  bool canRedraw() const noexcept;
  // Sets the z-index and passes it on to the child views that follow it.
  void setZIndex(int32_t z);
  void queueChanged();
  void queueMeasure();
  // An empty value gives fallback; otherwise a finite number or an error.
  [[nodiscard]] CError* readNumber(CAttrValue& value, double& out, double fallback, const char* name);
  [[nodiscard]] CError* readBorder(CAttrValue& value, CViewBorder& border);
  // A size of the layout grammar; bad or non-finite text is refused with the
  // attribute's error and the old size kept.
  [[nodiscard]] CError* readSize(CAttrValue& value, CViewArea::CSize& size, const char* name);
  [[nodiscard]] CError* badValue(CAttrValue& value, const char* name) const;
  // "offset-x/-y": a number or "N%"; bad or non-finite text is refused. On
  // a scrollable area a fraction of the content, 0 to 1 - ratio.
  [[nodiscard]] CError* readOffset(CAttrValue& value, double& offset, bool& percent, double ratio,
                                   const char* name);
  // readNumber clamped to low..high into field, then the area is re-placed.
  [[nodiscard]] CError* readLayoutNumber(CAttrValue& value, double& field, double fallback, double low, double high,
                                         const char* name);
  // "compact-width/-height": units, or size text that leaves it to the content.
  [[nodiscard]] CError* readCompact(CAttrValue& value, double& field, const char* name);
  static constexpr double kMaxLayoutSize = 1e7;
  // "topmost N" is kTopmost + N.
  static constexpr int32_t kTopmost = 1000000;

  bool isPreparing = false;
  int32_t preparedPaint = 0;
  bool lastPrepareResult = false;

private:
  bool wholeDirty = false;
  CArray<CViewRect> dirtyRects;
};

} // namespace orv
