#include "UI/Controls/CKnobLabels.h"

#include <cmath>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/CValueList.h"
#include "UI/Controls/CCaption.h"

namespace orv {

CObject* CKnobLabels::create() { return new CKnobLabels(); }

void CKnobLabels::registerEvents(CClassInfo* info) {
  CPicture::registerEvents(info);
  ORV_BIND_EVENT(info, "scale-values-change", CKnobLabels, onScaleValuesChange);
}

CError* CKnobLabels::init() {
  if (CError* err = CPicture::init())
    return ORV_ERROR(err, getFullName());
  const CView* knob = getParentView();
  centerX = knob != nullptr ? knob->getAttrDouble("center-x") : 0.0;
  centerY = knob != nullptr ? knob->getAttrDouble("center-y") : 0.0;
  labelRadius = getAttrDouble("label-radius");
  useSmallCircles = getAttrBool("use-small-circles");
  return nullptr;
}

CError* CKnobLabels::initChilds() {
  if (CError* err = CPicture::initChilds())
    return ORV_ERROR(err, getFullName());
  valueList.listenEvent(CString("values-changed"), CString("scale-values-change"));
  valueList.init(this, CString(".scale"), CString(), nullptr, CString());
  valueList.isRequired = true;
  if (CError* err = onScaleValuesChange())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnobLabels::onScaleValuesChange() {
  rebuild = true;
  if (CError* err = layoutLabels())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnobLabels::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CPicture::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  if (CError* err = layoutLabels())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CKnobLabels::paint(const CPaintContext& context) {
  if (!useSmallCircles)
    CPicture::paint(context);
}

double CKnobLabels::angleOf(int32_t i, int32_t n) noexcept {
  const double f = n == 1 ? 0.5 : double(i) / double(n - 1);
  return (0.15 + 0.7 * f) * 6.283185307179586 - 1.5707963267948966;
}

double CKnobLabels::onGrid(double v) noexcept {
  return std::round(v * 128.0) / 128.0;
}

CError* CKnobLabels::syncCaptions(const CValueList& list) {
  const int32_t n = list.titles.count();
  while (slots.count() > n) {
    CCaption* surplus = slots[slots.count() - 1];
    slots.removeAt(slots.count() - 1);
    if (surplus != nullptr)
      surplus->releaseBridged();
  }
  while (slots.count() < n) {
    const int32_t k = slots.count();
    if (useSmallCircles && k % 3 != 0) {
      slots.add(nullptr);
      continue;
    }
    const CString& tag = getAttrString("label-tag");
    CObject* made = nullptr;
    CError* err = createChild(made, tag, CString("label"), true, nullptr, nullptr);
    auto* caption = dynamic_cast<CCaption*>(made);
    if (err == nullptr && caption == nullptr)
      err = ORV_ERROR(nullptr, getFullName(),
                      "@orvstr_CObject_createChild_InvalidObjectClass Object of invalid class created (child tag "
                      "'%1', child name '%2').",
                      tag, CString("label"));
    if (err != nullptr) {
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    slots.add(caption);
  }
  for (int32_t i = 0; i < n; ++i) {
    if (slots[i] == nullptr)
      continue;
    if (CError* err = slots[i]->setAttrString(CString("title"), *list.titles[i], true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CKnobLabels::layoutLabels() {
  CValueList* list = valueList.get();
  const CView* knob = getParentView();
  if (list == nullptr || knob == nullptr)
    return nullptr;
  if (rebuild) {
    rebuild = false;
    if (CError* err = syncCaptions(*list))
      return ORV_ERROR(err, getFullName());
  }
  const int32_t n = slots.count();
  if (n == 0)
    return nullptr;
  const CViewRect& k = knob->getArea().getRect();
  const CViewRect& own = getArea().getRect();
  const double cx = onGrid(k.x + k.width * centerX - own.x);
  const double cy = onGrid(k.y + k.height * centerY - own.y);
  const double s = getDisplayScale();
  const double r = labelRadius * s;
  for (int32_t i = 0; i < n; ++i) {
    CCaption* caption = slots[i];
    if (caption == nullptr)
      continue;
    const double theta = angleOf(i, n);
    double wc = 0.0, hc = 0.0;
    caption->getRun().measureAt(s, wc, hc, false);
    const double dx = std::round(onGrid(std::cos(theta) * r + wc * 0.5));
    const double dy = std::round(onGrid(std::sin(theta) * r + hc * 0.5));
    caption->getArea().setOuterBorderLeft(std::round(cx) - dx);
    caption->getArea().setOuterBorderTop(std::round(cy) - dy);
  }
  return nullptr;
}

} // namespace orv
