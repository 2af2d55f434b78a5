#pragma once

#include "UI/CView.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:textview": a view whose size follows its text. This is the layout
// part: the compact size is the text's (compact-height rounded up), and
// with a "max-text-height" limit the view grows with its text up to 8 units
// past the limit (height = text + 0.3), beyond which it stops at the limit
// and scrolls. The text itself (paragraphs, wrapping, editing, drawing)
// comes with the text wrapper; until then getTextSize measures nothing.
class CTextView : public CView {
public:
  CTextView() noexcept = default;
  ~CTextView() override = default;

  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  [[nodiscard]] CError* updateContentSize() override;

  // The text's width and height in window pixels.
  virtual void getTextSize(double& width, double& height) const {
    width = 0.0;
    height = 0.0;
  }
  double getMaxTextHeight() const noexcept { return maxTextHeight; }

  [[nodiscard]] virtual CError* attrMaxTextHeight(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // Differ by more than the rounding of either.
  static bool differs(double a, double b) noexcept;
  [[nodiscard]] CError* followTextHeight();

  double maxTextHeight = 0.0;
  double lastContentHeight = 0.0;
};

} // namespace orv
