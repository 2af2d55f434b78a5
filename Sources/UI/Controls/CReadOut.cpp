#include "UI/Controls/CReadOut.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CReadOut::create() {
  return CControlCreator<CReadOut>::create();
}

void CReadOut::registerEvents(CClassInfo* info) {
  CTextView::registerEvents(info);
  ORV_BIND_ATTR(info, "element", CReadOut, attrElement);
}

// ---------------------------------------------------------------- set-up

CError* CReadOut::init() {
  if (CError* err = CTextView::init())
    return ORV_ERROR(err, getFullName());
  element = -1;
  const CString& bridge = getAttrString("bridge");
  const CString& bridgeDef = getAttrString("bridge-def");
  const CString& groupSelector = getAttrString("group-selector");
  const CString& shared = getAttrString("shared-attribute");
  dragDisabled = getAttrBool("is-ui-param-controller-drag-disabled");
  hasSharedAttribute = !shared.isEmpty();
  const CString& paramTag = getAttrString("ui-param-tag");
  if (!bridge.isEmpty() || hasSharedAttribute) {
    CAttrMap attrs;
    attrs.entry(CString("bridge")).setText(bridge);
    attrs.entry(CString("group-selector")).setFromString(groupSelector);
    attrs.entry(CString("shared-attribute")).setText(shared);
    const CString& sharedName = getAttrString("shared-attribute-name");
    if (!sharedName.isEmpty()) {
      CString value("{*/");
      value.append(shared);
      value.append(" ");
      value.append(sharedName);
      value.append("}");
      attrs.entry(CString("shared-attribute-value")).setText(value);
    }
    CObject* made = nullptr;
    if (CError* err = createChild(made, paramTag, CString("ui-param"), true, &attrs, nullptr))
      return ORV_ERROR(err, getFullName());
    if (getAttrBool("needs-ui-param-controller")) {
      CAttrMap set;
      set.entry(CString("is-vertical")).setInt(getAttrBool("is-vertical-controller") ? 1 : 0);
      set.entry(CString("ui-param")).setText(made->getFullName());
      set.entry(CString("update-fps")).setReal(getAttrDouble("update-fps"));
      CObject* made2 = nullptr;
      CError* err = createChild(made2, getAttrString("ui-param-controller-tag"), CString("ui-param-controller"), true,
                                &set, nullptr);
      controller = dynamic_cast<CUIParamController*>(made2);
      if (err != nullptr)
        return ORV_ERROR(err, getFullName());
    }
  }
  if (!bridgeDef.isEmpty()) {
    CAttrMap attrs;
    attrs.entry(CString("bridge")).setText(bridgeDef);
    attrs.entry(CString("group-selector")).setFromString(groupSelector);
    CObject* made = nullptr;
    if (CError* err = createChild(made, paramTag, CString("ui-param-def"), true, &attrs, nullptr))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CReadOut::initChilds() {
  if (CError* err = CTextView::initChilds())
    return ORV_ERROR(err, getFullName());
  if (CError* err = setElement(getAttrInt("element")))
    return ORV_ERROR(err, getFullName());
  // The view's own initChilds applied its "is-disabled" again.
  if (CError* err = updateDisabled())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- element and state

CError* CReadOut::attrElement(CAttrValue& value) {
  int32_t index = 0;
  if (!value.getInt(index))
    index = 0;
  if (CError* err = setElement(index))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::setElement(int32_t index) {
  if (valueParam == nullptr || index == element)
    return nullptr;
  element = index;
  if (CError* err = updateDisabled())
    return ORV_ERROR(err, getFullName());
  if (CError* err = uiParamValuesChanged(valueParam, 0, 0))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::updateDisabled() {
  bool off = element < 0;
  if (valueParam != nullptr) {
    valueParam->updateActive();
    off = off || !valueParam->isActive();
  }
  if (CError* err = setDisabled(off))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CReadOut::uiParamRegistered(CUIParam* param) {
  if (param == nullptr)
    return;
  const CString name = param->getShortName();
  if (name == CString("ui-param"))
    valueParam = param;
  else if (name == CString("ui-param-def"))
    defaultParam = param;
}

void CReadOut::uiParamUnregistered(CUIParam* param) noexcept {
  if (param == valueParam)
    valueParam = nullptr;
  if (param == defaultParam)
    defaultParam = nullptr;
}

void CReadOut::uiParamActivated(CUIParam* param) {
  if (param == valueParam && valueParam != nullptr)
    logAndRelease(updateDisabled());
}

void CReadOut::uiParamDeactivated(CUIParam* param) {
  if (param == valueParam && valueParam != nullptr)
    logAndRelease(updateDisabled());
}

// ---------------------------------------------------------------- text

CString CReadOut::formatted(CUIParam* param) const {
  CString text;
  if (param != nullptr && element != -1)
    param->formatValue(element, text, 0, -1, 0);
  return text;
}

CError* CReadOut::showTitle(const CString& text) {
  // Set as text: a typed "75" or "{x}" stays what it is.
  CAttrValue value;
  value.setText(text);
  if (CError* err = setAttrValue(CString("title"), value, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::uiParamValuesChanged(CUIParam*, int32_t, int32_t) {
  CString text = formatted(valueParam);
  if (text.isEmpty()) {
    text = getAttrString("default-value");
    if (text.isEmpty())
      text = formatted(defaultParam);
  }
  displayText = text;
  if (CError* err = showTitle(displayText))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::onTextChanged() {
  CString typed;
  if (wrapper != nullptr)
    typed = wrapper->getParagraph(0).displayText;
  if (valueParam != nullptr) {
    const CString current = formatted(valueParam);
    if (typed.isEmpty())
      typed = getAttrString("default-value");
    const CString shown = defaultParam != nullptr && current.isEmpty() ? formatted(defaultParam) : current;
    if (CError* err = showTitle(shown))
      return ORV_ERROR(err, getFullName());
    if (!(typed.length() == current.length() && CString::compare(typed, current) == 0)) {
      valueParam->beginEdit(0, -1, nullptr, false);
      valueParam->setValueText(element, typed, 0);
      valueParam->endEdit(false);
    }
  } else if (!hasSharedAttribute) {
    if (CError* err = showTitle(typed))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = CTextView::onTextChanged())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- mouse

CError* CReadOut::onMousePress(CAttrMap& data) {
  if (handsDrag())
    controller->beginDrag(CUIParamController::kShift, element, 1, nullptr, false, false);
  if (CError* err = CTextView::onMousePress(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::onMouseMove(CAttrMap& data) {
  if (handsDrag())
    controller->dragTo(readEventBool(data, "is-shift"), false, true);
  if (CError* err = CTextView::onMouseMove(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::onMouseRelease(CAttrMap& data) {
  if (handsDrag())
    controller->endDrag();
  if (CError* err = CTextView::onMouseRelease(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CReadOut::onMouseWheel(CAttrMap& data) {
  if (controller != nullptr)
    controller->wheelStep(element, 1, readEventBool(data, "is-shift"), readEventReal(data, "delta", 0.0));
  if (CError* err = CTextView::onMouseWheel(data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
