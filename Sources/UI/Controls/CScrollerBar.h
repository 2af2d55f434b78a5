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
class CUpdateTimer;

// "ui:scroller-bar": the bar that scrolls another view. "scroll-step-size"
// is the step of a timed scroll; "scroll-stop" ends a running one.
class CScrollerBar : public CView, public CUIParamUpdateHandler {
public:
  static constexpr int32_t kImageCount = 5;

  CScrollerBar() noexcept = default;
  ~CScrollerBar() override = default;

  // The value as a double, 0 when it does not convert.
  [[nodiscard]] virtual CError* attrScrollStepSize(CAttrValue& value);
  [[nodiscard]] virtual CError* onChangeRatioBy(CAttrMap& data);
  [[nodiscard]] virtual CError* onScrollStart(CAttrMap& data);
  // Clears the running-scroll flag.
  [[nodiscard]] virtual CError* onScrollStop();
  [[nodiscard]] virtual CError* onScrollTimer();
  [[nodiscard]] virtual CError* onScrolledViewChanged();
  [[nodiscard]] virtual CError* onSwitchSnapshot();
  [[nodiscard]] virtual CError* onUpdateScroller();

  double getScrollStepSize() const noexcept { return scrollStepSize; }
  bool isScrolling() const noexcept { return scrolling; }
  int32_t getPressState() const noexcept { return pressState; }
  int32_t getHoverPart() const noexcept { return hoverPart; }
  double getVisibleRatio() const noexcept { return visibleRatio; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CPreparedImage images[kImageCount];
  int32_t mouseMoveCount = 0;
  // -1: not pressed.
  int32_t pressState = -1;
  // The scroller part under the mouse, -1 for none.
  int32_t hoverPart = -1;
  // The share of the content that is shown.
  double visibleRatio = 1.0;
  double ratio2 = 1.0;
  double rangeMin = 0.0;
  double rangeMax = 1.0;
  double range2Min = 0.0;
  double range2Max = 1.0;
  CTarget<CView*> scrolledView;
  CTarget<CUpdateTimer*> scrollTimer;
  double scrollStepSize = 0.0;
  bool scrolling = false;
};

} // namespace orv
