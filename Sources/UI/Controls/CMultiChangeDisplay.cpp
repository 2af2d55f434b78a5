#include "UI/Controls/CMultiChangeDisplay.h"

#include <algorithm>
#include <cmath>

#include "Core/CArray.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CValueList.h"

namespace orv {

CError* CMultiChangeDisplay::init() {
  if (CError* err = CFrame::init())
    return ORV_ERROR(err, getFullName());
  ownerTarget.init(this, CString(), CString(), nullptr, CString("owner-path"));
  ownerTarget.isRequired = true;
  controllerTarget.init(this, CString(), CString(), nullptr, CString("ui-param-controller-path"));
  controllerTarget.isRequired = true;
  element = getAttrInt("element");
  const double y = getAttrDouble("offset-y");
  ownOffsetY = std::isfinite(y) ? y : 0.0;
  return nullptr;
}

CError* CMultiChangeDisplay::setShown(bool show) {
  if (show == shown)
    return nullptr;
  CUIParamController* controller = controllerTarget.get();
  if (controller == nullptr)
    return nullptr;
  CError* err = show ? setState(CString("show")) : unsetState(CString("show"));
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  controller->setMultiChange(show);
  shown = show;
  return nullptr;
}

CError* CMultiChangeDisplay::collectGroups(CStringArray& names, CStringArray& values) {
  names.clear();
  values.clear();
  CUIParamController* controller = controllerTarget.get();
  CUIParam* param = controller != nullptr ? controller->getUIParam() : nullptr;
  if (param == nullptr)
    return nullptr;
  CValueList* list = nullptr;
  if (CError* err = findObjectByAttr(list, CString("active-audio-groups"), false))
    return ORV_ERROR(err, getFullName());
  if (list == nullptr)
    return nullptr;
  CStringArray parts;
  for (const CString* item : list->values) {
    item->split(parts, ';', false, true);
    if (parts.count() != 2)
      continue;
    const int32_t group = parts[1]->toInt(0);
    CString text;
    param->formatValue(element, text, 0, group - 1, 0);
    names.add(*parts[0]);
    values.add(text);
  }
  return nullptr;
}

double CMultiChangeDisplay::placeLeft(double w, double ownerW, double ownerX, double rootW) noexcept {
  return std::min(rootW - w - ownerX, std::max(-ownerX, (ownerW - w) * 0.5));
}

CError* CMultiChangeDisplay::rebuild() {
  CView* owner = ownerTarget.get();
  if (!shown || owner == nullptr)
    return nullptr;
  CStringArray names, texts;
  if (CError* err = collectGroups(names, texts))
    return ORV_ERROR(err, getFullName());
  CView* items = nullptr;
  if (CError* err = findObjectChecked(items, CString(".items")))
    return ORV_ERROR(err, getFullName());
  // Rows hidden by an earlier rebuild are waiting for their release: only
  // the others count.
  CArray<CObject*, 8> rows;
  for (int32_t i = 0; i < items->getChildCount(); ++i)
    if (!items->getChild(i)->getAttrBool("is-hidden"))
      rows.add(items->getChild(i));
  const int32_t groups = names.count();
  while (rows.count() < groups) {
    CObject* row = nullptr;
    if (CError* err = items->createChild(row, getAttrString("multichange-item-tag"), CString("item"), true, nullptr,
                                         nullptr))
      return ORV_ERROR(err, getFullName());
    rows.add(row);
  }
  for (int32_t i = rows.count() - 1; i >= groups; --i) {
    if (CError* err = rows[i]->setAttrInt(CString("is-hidden"), 1, true))
      return ORV_ERROR(err, getFullName());
    rows[i]->releaseBridged();
  }
  for (int32_t i = 0; i < groups; ++i) {
    CAttrValue name, value;
    name.setText(*names[i]);
    value.setText(*texts[i]);
    if (CError* err = rows[i]->setAttrValue(CString("group-name"), name, true))
      return ORV_ERROR(err, getFullName());
    if (CError* err = rows[i]->setAttrValue(CString("value"), value, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = updateLayout())
    return ORV_ERROR(err, getFullName());
  const CViewRect& own = getArea().getRect();
  const CViewRect& at = owner->getArea().getRect();
  CView* root = getRootView();
  const double rootW = root != nullptr ? root->getArea().getRect().width : own.width;
  getArea().setOuterBorderLeft(placeLeft(own.width, at.width, at.x, rootW));
  const double scale = root != nullptr ? root->getArea().getScale().total : getArea().getScale().total;
  getArea().setOuterBorderTop(ownOffsetY * scale);
  return nullptr;
}

CError* CMultiChangeDisplay::attrElement(CAttrValue& value) {
  int32_t v = 0;
  element = value.getInt(v) ? v : 0;
  return nullptr;
}

CError* CMultiChangeDisplay::attrOffsetY(CAttrValue& value) {
  double v = 0.0;
  ownOffsetY = value.getReal(v) && std::isfinite(v) ? v : 0.0;
  return nullptr;
}

CObject* CMultiChangeDisplay::create() { return new CMultiChangeDisplay(); }

void CMultiChangeDisplay::registerEvents(CClassInfo* info) {
  CFrame::registerEvents(info);
  ORV_BIND_ATTR(info, "element", CMultiChangeDisplay, attrElement);
}

} // namespace orv
