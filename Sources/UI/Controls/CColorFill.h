#pragma once

#include "Other/CColor.h"
#include "UI/CView.h"

namespace orv {

// "ui:color-fill": fills its area with the full-tone entry (255) of a ramp
// of its own at its draw opacity; a ramp never set paints opaque white, and
// a disabled view fills in its disabled colour. Nothing in the data sets
// the ramp: its writers (the colour picker) set it and invalidate the view.
// The class table is the view's.
class CColorFill : public CView {
public:
  CColorFill() noexcept = default;
  ~CColorFill() override = default;

  void paint(const CPaintContext& context) override;

  CColor& getFillColor() noexcept { return fillColor; }
  const CColor& getFillColor() const noexcept { return fillColor; }

  static CObject* create();

protected:
  CColor fillColor;
};

} // namespace orv
