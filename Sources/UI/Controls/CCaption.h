#pragma once

#include <cstdint>

#include "UI/CCaptionRun.h"
#include "UI/CView.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:caption": a one-line label drawn in a bitmap font, coloured through
// entry 0 ("text-color") of the colour table, with a shadow outline in
// entry 1 ("shadow-color") when one is given, aligned in its area. With
// "width" or "height" exactly "compact" it sizes itself to its text: the
// measure publishes "compact-width" (measured / window scale) and
// "compact-height" (ceil(measured) / window scale); otherwise initChilds
// copies "width" and "height" into the compact sizes, so a fixed or
// relative size is its compact size too. Sends "title-changed" after every
// change of "title" (after the compact size followed it).
class CCaption : public CView {
public:
  CCaption() noexcept = default;
  ~CCaption() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  // Rebuilds the glyph stamps; false without a font (the caption is skipped).
  bool prepareDraw() override;
  [[nodiscard]] CError* updateContentSize() override { return updateSize(); }

  [[nodiscard]] virtual CError* attrFontName(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextAlignment(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextAlignmentV(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextColor(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTitle(CAttrValue& value);
  // Measures the title and publishes the compact sizes.
  [[nodiscard]] virtual CError* updateSize();

  const CCaptionRun& getRun() const noexcept { return run; }
  const CString& getTitle() const noexcept { return run.text; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CCaptionRun run;

private:
  // "width"/"height" is exactly "compact".
  bool isCompact(const char* name) const;
};

} // namespace orv
