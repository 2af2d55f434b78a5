#pragma once

#include "Core/CPtrArray.h"
#include "UI/CCaptionRun.h"
#include "UI/CView.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:ruler-area": draws the caption labels of a ruler. The ruler's layout
// pass fills, places (in window pixels) and counts the runs and sizes the
// area to their bounding box; the area colours them with entry 0 of its
// colour table, named by "text-color" as init read it.
class CRulerArea : public CView {
public:
  CRulerArea() noexcept = default;
  ~CRulerArea() override;

  [[nodiscard]] CError* init() override;
  // Builds every run; false at the first run without a font.
  bool prepareDraw() override;
  void paint(const CPaintContext& context) override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CPtrArray<CCaptionRun> labelRuns;
};

} // namespace orv
