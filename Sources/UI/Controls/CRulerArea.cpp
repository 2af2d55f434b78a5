#include "UI/Controls/CRulerArea.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Other/CIntRect.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CRulerArea::~CRulerArea() {
  while (!labelRuns.isEmpty())
    labelRuns.removeAt(labelRuns.count() - 1);
}

CError* CRulerArea::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  setColorSlotName(0, getAttrString("text-color"));
  return nullptr;
}

bool CRulerArea::prepareDraw() {
  for (CCaptionRun* run : labelRuns)
    if (!run->build())
      return false;
  return true;
}

void CRulerArea::paint(const CPaintContext& context) {
  CIntRect clip;
  if (!clipRectToSector(1, context, clip))
    return;
  for (const CCaptionRun* run : labelRuns)
    run->draw(context, clip);
}

CObject* CRulerArea::create() {
  return CControlCreator<CRulerArea>::create();
}

void CRulerArea::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
}

} // namespace orv
