#pragma once

#include "UI/CView.h"

namespace orv {

class CColor;

// "ui:spotlight-base": the spotlight overlay. It adds no names to the
// view's table.
class CSpotlightBase : public CView {
public:
  CSpotlightBase() noexcept = default;
  ~CSpotlightBase() override = default;

  static CObject* create();

protected:
  CColor* color = nullptr;
  double centerX = 0.0;
  double centerY = 0.0;
  double radius = 0.0;
};

} // namespace orv
