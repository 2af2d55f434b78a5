#include "UI/Controls/CButtonAB.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CElementRecord.h"
#include "UI/CPluginControl.h"
#include "UI/CUIParam.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CButtonAB::~CButtonAB() {
  copyButton.reset();
}

CError* CButtonAB::init() {
  if (CError* err = CButton::init())
    return ORV_ERROR(err, getFullName());
  // A missing parameter neither deactivates nor disables the switch; an
  // inactive one does both.
  absentAllowed = true;
  abStateSlot = addUIParamSlot(CString(".ui-param-ab-state"), true);
  copyButton.init(this, CString(), CString(), nullptr, CString("copy-button-path"));
  if (copyButton.get() == nullptr) {
    const CString& path = getAttrString("copy-button-path");
    if (!path.isEmpty())
      listenObject(resolveFullName(path), CString("view-ready"), CString("copy-button-ready"));
  }
  if (CError* err = findObjectChecked(pluginControl, CString("ui.plugin-control")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButtonAB::initChilds() {
  if (CError* err = CButton::initChilds())
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(labels, CString(".labels")))
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(labelA, CString(".labels.a")))
    return ORV_ERROR(err, getFullName());
  if (CError* err = findObjectChecked(labelB, CString(".labels.b")))
    return ORV_ERROR(err, getFullName());
  return switchState(isStateA, false);
}

CError* CButtonAB::switchState(bool toA, bool notify) {
  if (toA != isStateA) {
    isStateA = toA;
    if (notify) {
      if (CUIParam* param = isUIParamActive() ? getSlotParam(abStateSlot) : nullptr) {
        CElementRecord record;
        record[0] = isStateA ? 0.0 : 1.0;
        param->setPlainValue(0, -1, record);
      }
      if (pluginControl != nullptr)
        if (CError* err = pluginControl->runEvent(CString("on-ab")))
          return ORV_ERROR(err, getFullName());
    }
  }
  const CString state("b-state");
  CButton* copy = copyButton.get();
  if (isStateA) {
    if (CError* err = unsetState(state))
      return ORV_ERROR(err, getFullName());
    if (copy != nullptr)
      if (CError* err = copy->unsetState(state))
        return ORV_ERROR(err, getFullName());
  } else {
    if (CError* err = setState(state))
      return ORV_ERROR(err, getFullName());
    if (copy != nullptr)
      if (CError* err = copy->setState(state))
        return ORV_ERROR(err, getFullName());
  }
  if (labelA != nullptr && labelB != nullptr) {
    const CString selection("Selection"), other("ButtonAB");
    if (CError* err = labelA->setAttrString(CString("color"), isStateA ? selection : other, true))
      return ORV_ERROR(err, getFullName());
    if (CError* err = labelB->setAttrString(CString("color"), isStateA ? other : selection, true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CButtonAB::onMouseRelease(CAttrMap& data) {
  if (CError* err = switchState(!isStateA, true))
    return ORV_ERROR(err, getFullName());
  return CButton::onMouseRelease(data);
}

CError* CButtonAB::uiParamSlotChanged(const CSlotChange& change) {
  if (CError* err = CButton::uiParamSlotChanged(change))
    return ORV_ERROR(err, getFullName());
  if (change.slot != abStateSlot || change.param == nullptr)
    return nullptr;
  return switchState(CAttrValue::roundToInt(change.param->getPlainValue(0, -1)[0]) == 0, false);
}

CError* CButtonAB::onCopyButtonReady() {
  return switchState(isStateA, false);
}

CError* CButtonAB::onPushedChanged(bool pushed) {
  if (labelA == nullptr || labelB == nullptr)
    return nullptr;
  const CString border(pushed ? "LT1 BR-1" : "");
  if (CError* err = labelA->setAttrString(CString("outer-border"), border, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = labelB->setAttrString(CString("outer-border"), border, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CButtonAB::create() {
  return CControlCreator<CButtonAB>::create();
}

void CButtonAB::registerEvents(CClassInfo* info) {
  CButton::registerEvents(info);
  ORV_BIND_EVENT(info, "copy-button-ready", CButtonAB, onCopyButtonReady);
}

} // namespace orv
