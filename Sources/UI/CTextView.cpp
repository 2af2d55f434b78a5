#include "UI/CTextView.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"

namespace orv {

bool CTextView::differs(double a, double b) noexcept {
  return std::fabs(a - b) > (std::fabs(a) + std::fabs(b)) * 2.2204461e-16;
}

CError* CTextView::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  if (CError* err = followTextHeight())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::followTextHeight() {
  if (!(maxTextHeight > 1.0))
    return nullptr;
  double w = 0.0, h = 0.0;
  getTextSize(w, h);
  if (!differs(h, lastContentHeight))
    return nullptr;
  lastContentHeight = h;
  const double units = h / getDisplayScale();
  // Up to 8 units past the limit the text keeps its full height.
  const double height = maxTextHeight + 8.0 > units ? units + 0.3 : maxTextHeight;
  if (CError* err = setAttrDouble(CString("height"), height, true))
    return err;
  if (!area.isQueuedMeasure)
    queueMeasure();
  return nullptr;
}

CError* CTextView::updateContentSize() {
  double w = 0.0, h = 0.0;
  getTextSize(w, h);
  const double scale = getDisplayScale();
  if (CError* err = setAttrDouble(CString("compact-width"), w / scale, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("compact-height"), std::ceil(h) / scale, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::attrMaxTextHeight(CAttrValue& value) {
  double v = 0.0;
  if (!value.isEmpty()) {
    if (CError* err = readAttrFinite(value, v, "max-text-height", getFullName()))
      return err;
  }
  maxTextHeight = v;
  lastContentHeight = 0.0;
  queueChanged();
  return nullptr;
}

CObject* CTextView::create() {
  return new CTextView();
}

void CTextView::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "max-text-height", CTextView, attrMaxTextHeight);
}

} // namespace orv
