#pragma once

#include <cstdint>

#include "UI/CView.h"

namespace orv {

class CUIParam;

// A control surface a parameter controller may name ("control-surface"): it
// says which elements a scale drag moves, and its "update-fps" sets the
// controller's update rate. No object of the product's data has this class;
// the base scales every element.
class CControlSurfaceExtern : public CView {
public:
  virtual bool isElementScaled(CUIParam* param, int32_t element) {
    (void)param;
    (void)element;
    return true;
  }
};

} // namespace orv
