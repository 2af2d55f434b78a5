#include "UI/CControlArray.h"

#include <cmath>

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/AttrReaders.h"
#include "UI/CDynListObject.h"
#include "UI/CDynListValueList.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"

namespace orv {

namespace {

constexpr char kErrorState[] = "error";
// More children than any row of controls shows.
constexpr int32_t kMaxObjects = 1024;

bool sameValue(double a, double b) noexcept {
  return std::fabs(a - b) <= (std::fabs(a) + std::fabs(b)) * 2.2204461e-16;
}

CElementRecord recordOf(double v) {
  CElementRecord r;
  r[0] = v;
  return r;
}

} // namespace

CControlArray::~CControlArray() = default;

CObject* CControlArray::create() { return new CControlArray(); }

void CControlArray::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "element", CControlArray, attrElement);
  ORV_BIND_ATTR(info, "selected-object", CControlArray, attrSelectedObject);
  ORV_BIND_EVENT(info, "object-title-list-update", CControlArray, onObjectTitleListUpdate);
  ORV_BIND_EVENT(info, "object-value-list-update", CControlArray, onObjectValueListUpdate);
  ORV_BIND_EVENT_DATA(info, "set-object-value-by-string", CControlArray, onSetObjectValueByString);
  ORV_BIND_EVENT_DATA(info, "toggle-default-value", CControlArray, onToggleDefaultValue);
}

CError* CControlArray::init() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  interfaceClient.init(this, emptyString, emptyString, nullptr, CString("interface-client"));
  if (CAudioInterfaceClient* client = interfaceClient.get())
    editGroup.attachClient(client);
  isAttrMode = getAttrBool("is-attr-mode");
  isCallPopupResult = getAttrBool("is-call-popup-result");
  isDisableValuesUpdate = getAttrBool("is-disable-values-update");
  isIgnoreInactiveValues = getAttrBool("is-ignore-inactive-values");
  isUniqueValuesOnly = getAttrBool("is-unique-values-only");
  unknownValueText = getAttrString("unknown-value-char");
  valueSeparator = getAttrString("value-separator-char");
  objectTag = getAttrString("object-tag");
  if (objectTag.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CControlArray_init_NoTag Object tag not defined.");
  return nullptr;
}

CError* CControlArray::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  titleList.init(this, emptyString, emptyString, nullptr, CString("object-title-list"));
  titleList.listenEvent(CString("values-changed"), CString("object-title-list-update"));
  if (CValueList* titles = titleList.get()) {
    if (CError* err = setObjectCount(titles->titles.count()))
      return ORV_ERROR(err, getFullName());
  } else if (countParam == nullptr && getAttrInt("object-count") != -1) {
    if (CError* err = setObjectCount(getAttrInt("object-count")))
      return ORV_ERROR(err, getFullName());
  }
  initialised = true;
  if (CError* err = sendEvent(CString("control-array-ready"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- reading

bool CControlArray::isDisabledHere() const noexcept {
  for (const CObject* o = this; o != nullptr; o = o->getParent())
    if (const auto* view = dynamic_cast<const CViewBase*>(o))
      if (view->isDisabled())
        return true;
  return false;
}

double CControlArray::valueOf(int32_t i) const {
  return valuesParam != nullptr ? valuesParam->getPlainValue(i)[0] : 0.0;
}

CError* CControlArray::bindValueList() {
  if (valueList.get() != nullptr)
    return nullptr;
  if (CError* err = bindDynListByAttr(this, valueList, CString("object-value-list"),
                                      CString("object-value-list-update"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

bool CControlArray::readValueTitles(CStringArray& out) {
  out.clear();
  CDynListObject* list = valueList.get();
  if (list == nullptr)
    return false;
  list->clearListCache(0);
  list->getListItems(0, out);
  return true;
}

int32_t CControlArray::getObjectValue(int32_t i) {
  if (isAttrMode)
    return getAttrInt("object-value");
  if (valuesParam == nullptr)
    return -1;
  const int32_t v = CAttrValue::roundToInt(valueOf(i));
  const int32_t base = CAttrValue::roundToInt(valuesParam->getMinValue(0));
  CDynListObject* list = valueList.get();
  if (list == nullptr)
    return v - base;
  CStringArray texts;
  if (!list->hasListCache(0))
    list->refreshList(0);
  list->getListItems(0, texts);
  for (int32_t k = 0; k < texts.count(); ++k)
    if (list->getItemValue(0, k) == v - base)
      return k;
  return -1;
}

CObject* CControlArray::stateViewOf(CView* child) const {
  const CString& path = child->getAttrString("object-state-path");
  CObject* found = path.isEmpty() ? nullptr : child->findObject(path);
  return dynamic_cast<CView*>(found) != nullptr ? found : child;
}

CError* CControlArray::setChildInt(CView* child, const char* name, int32_t value) {
  return child->setAttrInt(CString(name), value, true);
}

CError* CControlArray::setChildText(CView* child, const char* name, const CString& text) {
  CAttrValue value;
  value.setText(text);
  return child->setAttrValue(CString(name), value, true);
}

// --- the children

CError* CControlArray::setObjectCount(int32_t n) {
  n = n < 0 ? 0 : n > kMaxObjects ? kMaxObjects : n;
  const int32_t c = children.count();
  if (n == c)
    return nullptr;
  if (n > c) {
    if (CError* err = bindValueList())
      return ORV_ERROR(err, getFullName());
    CValueList* titles = titleList.get();
    CStringArray valueTitles;
    readValueTitles(valueTitles);
    CDynListObject* list = valueList.get();
    const bool disabled = isDisabledHere();
    for (int32_t i = c; i < n; ++i) {
      const CString title = titles != nullptr && i < titles->titles.count() ? *titles->titles[i] : unknownValueText;
      const int32_t value = getObjectValue(i);
      const bool unknown = value < 0 || value >= valueTitles.count();
      const CString valueTitle = disabled ? CString() : unknown ? unknownValueText : *valueTitles[value];
      CAttrMap attrs;
      attrs.entry(CString("object-index")).setInt(i);
      attrs.entry(CString("object-index-incr")).setInt(i + 1);
      attrs.entry(CString("object-title")).setText(title);
      attrs.entry(CString("object-value")).setInt(value);
      attrs.entry(CString("object-value-title")).setText(valueTitle);
      if (list != nullptr)
        attrs.entry(CString("object-value-list")).setText(list->getFullName());
      CObject* made = nullptr;
      CError* err = createChild(made, objectTag, CString("object", CString::fromInt(i)), true, &attrs, nullptr);
      auto* view = dynamic_cast<CView*>(made);
      if (err == nullptr && view == nullptr) {
        made->destroy();
        err = ORV_ERROR(nullptr, getFullName(),
                        "@orvstr_CObject_createChild_InvalidObjectClass Object of invalid class created (child tag "
                        "'%1', child name '%2').",
                        objectTag, CString("object", CString::fromInt(i)));
      }
      if (view != nullptr)
        children.add(view);
      if (err != nullptr)
        return ORV_ERROR(err, getFullName());
      if (disabled || unknown)
        if (auto* state = dynamic_cast<CView*>(stateViewOf(view)))
          if (CError* stateErr = state->setState(CString(kErrorState)))
            return ORV_ERROR(stateErr, getFullName());
    }
  } else {
    for (int32_t i = n; i < c; ++i)
      if (CError* err = setChildInt(children[i], "is-hidden", 1))
        return ORV_ERROR(err, getFullName());
    for (int32_t i = c - 1; i >= n; --i)
      children[i]->releaseBridged();
    children.setCount(n);
  }
  queueChanged();
  return nullptr;
}

CError* CControlArray::updateObjectValues() {
  if (!initialised)
    return nullptr;
  if (CError* err = bindValueList())
    return ORV_ERROR(err, getFullName());
  if (isIgnoreInactiveValues && (valuesParam == nullptr || !valuesParam->updateActive()))
    return nullptr;
  CStringArray texts;
  const bool bound = readValueTitles(texts);
  const bool disabled = isDisabledHere();
  for (int32_t i = 0; i < children.count(); ++i) {
    CView* child = children[i];
    const int32_t value = getObjectValue(i);
    if (CError* err = setChildInt(child, "object-value", value))
      return ORV_ERROR(err, getFullName());
    CString title = unknownValueText;
    if (bound && value >= 0 && value < texts.count()) {
      title = *texts[value];
      if (!CValueList::isSelectableListItem(title))
        title = title.mid(CValueList::kUnavailableLength);
    }
    if (!valueSeparator.isEmpty()) {
      const int32_t at = title.findLast(valueSeparator);
      if (at >= 0)
        title = title.mid(0, at);
    }
    if (disabled) {
      title = CString();
    } else if (auto* state = dynamic_cast<CView*>(stateViewOf(child))) {
      CError* err = title == unknownValueText ? state->setState(CString(kErrorState))
                                              : state->unsetState(CString(kErrorState));
      if (err != nullptr)
        return ORV_ERROR(err, getFullName());
    }
    if (CError* err = setChildText(child, "object-value-title", title))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

// --- disabled state

CError* CControlArray::updateDisabled(bool disabled) {
  bool inactive = false;
  for (CUIParam* param : {countParam, selectedObjectParam, valuesParam}) {
    if (param != nullptr && !param->updateActive()) {
      inactive = true;
      break;
    }
  }
  return setArrayDisabled(disabled || inactive);
}

CError* CControlArray::setArrayDisabled(bool disabled) {
  if (CError* err = setDisabled(disabled))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateObjectValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CControlArray::notifyDisabledChanged() {
  CView::notifyDisabledChanged();
  logAndRelease(updateObjectValues());
}

CError* CControlArray::attrIsDisabled(CAttrValue& value) {
  int32_t v = 0;
  if (!value.getInt(v))
    v = readAttrBool(value) ? 1 : 0;
  if (CError* err = updateDisabled(v != 0))
    return ORV_ERROR(err, "Sources/UI/CControlArray");
  return nullptr;
}

// --- interface parameters

void CControlArray::uiParamRegistered(CUIParam* param) {
  const CString name = param->getShortName();
  if (name == "ui-param-count")
    countParam = param;
  else if (name == "ui-param-selected-object")
    selectedObjectParam = param;
  else if (name == "ui-param-values")
    valuesParam = param;
}

void CControlArray::uiParamUnregistered(CUIParam* param) noexcept {
  for (CUIParam** role : {&countParam, &selectedObjectParam, &valuesParam})
    if (*role == param)
      *role = nullptr;
}

void CControlArray::uiParamActivated(CUIParam*) { logAndRelease(updateDisabled(getAttrBool("is-disabled"))); }

void CControlArray::uiParamDeactivated(CUIParam*) { logAndRelease(updateDisabled(getAttrBool("is-disabled"))); }

CError* CControlArray::uiParamValuesChanged(CUIParam* param, int32_t, int32_t) {
  CError* err = nullptr;
  if (param != nullptr && param == countParam)
    err = setObjectCount(CAttrValue::roundToInt(countParam->getPlainValue(0)[0]));
  else if (param != nullptr && param == valuesParam)
    err = updateObjectValues();
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- handlers

CError* CControlArray::attrElement(CAttrValue& value) {
  int32_t e = 0;
  element = value.getInt(e) ? e : 0;
  return nullptr;
}

CError* CControlArray::attrSelectedObject(CAttrValue&) { return nullptr; }

CError* CControlArray::onPopupResult(CAttrMap& data) {
  int32_t k = 0;
  CString source;
  data.getText("source", source);
  if (CObject* from = source.isEmpty() ? nullptr : findObject(source)) {
    k = from->getAttrInt("object-index");
    if (k < 0)
      return nullptr;
  }
  int32_t p = 0;
  if (CAttrValue* index = data.findValue("index"))
    index->getInt(p);
  if (CError* err = bindValueList())
    return ORV_ERROR(err, "Sources/UI/CControlArray");
  CDynListObject* list = valueList.get();
  int32_t v = list != nullptr ? list->getItemValue(0, p) : -1;
  if (v == -1)
    v = p;
  if (isAttrMode) {
    if (CError* err = setAttrInt(CString("object-value"), v, true))
      return ORV_ERROR(err, "Sources/UI/CControlArray");
    if (CError* err = updateObjectValues())
      return ORV_ERROR(err, "Sources/UI/CControlArray");
    data.entry(CString("object-value")).setInt(v);
    data.entry(CString("object-value-string")).setText(list != nullptr ? list->getItemTitle(0, v) : CString());
    if (CError* err = runCommand(CString("popup-result"), &data))
      return ORV_ERROR(err, "Sources/UI/CControlArray");
  }
  if (valuesParam != nullptr && !isDisableValuesUpdate && k < children.count()) {
    bool combine = false;
    if (CAttrValue* flag = data.findValue("combine-changes"))
      combine = readAttrBool(*flag);
    const double newValue = double(CAttrValue::roundToInt(v + valuesParam->getMinValue(0)));
    if (combine) {
      editGroup.submitAndReopen();
      editGroup.addParam(valuesParam);
    } else {
      valuesParam->beginEdit(0, -1, nullptr, false);
    }
    valuesParam->setPlainValue(k, -1, recordOf(newValue));
    if (isUniqueValuesOnly)
      for (int32_t j = 0; j < children.count(); ++j)
        if (j != k && sameValue(valueOf(j), newValue))
          valuesParam->setPlainValue(j, -1, recordOf(0.0));
    if (combine)
      editGroup.submit(emptyString);
    else
      valuesParam->endEdit(false);
  }
  if (isCallPopupResult)
    if (CError* err = runCommand(CString("popup-result"), &data))
      return ORV_ERROR(err, "Sources/UI/CControlArray");
  return nullptr;
}

CError* CControlArray::onSetObjectValueByString(CAttrMap& data) {
  if (CError* err = bindValueList())
    return ORV_ERROR(err, "Sources/UI/CControlArray");
  CString wanted;
  data.getText("string", wanted);
  CStringArray texts;
  if (!readValueTitles(texts))
    return nullptr;
  for (int32_t i = 0; i < texts.count(); ++i)
    if (*texts[i] == wanted) {
      if (CError* err = setAttrInt(CString("object-value"), i, true))
        return ORV_ERROR(err, "Sources/UI/CControlArray");
      return nullptr;
    }
  if (CError* err = updateObjectValues())
    return ORV_ERROR(err, "Sources/UI/CControlArray");
  return nullptr;
}

CError* CControlArray::onToggleDefaultValue(CAttrMap& data) {
  if (valuesParam == nullptr)
    return nullptr;
  int32_t k = 0;
  if (CAttrValue* index = data.findValue("object-index"))
    index->getInt(k);
  if (k < 0 || k >= kMaxObjects)
    return nullptr;
  const double cur = valueOf(k);
  const double def = valuesParam->getDefValue(k, 0);
  CMap<int32_t, double>& saved = savedToggleValues[element];
  for (int32_t i = saved.count(); i <= k; ++i)
    saved[i] = valuesParam->getDefValue(i, 0);
  if (sameValue(cur, def)) {
    valuesParam->setPlainValue(k, -1, recordOf(saved[k]));
  } else {
    saved[k] = cur;
    valuesParam->setPlainValue(k, -1, recordOf(def));
  }
  return nullptr;
}

CError* CControlArray::onObjectTitleListUpdate() {
  CValueList* titles = titleList.get();
  if (titles != nullptr)
    if (CError* err = setObjectCount(titles->titles.count()))
      return ORV_ERROR(err, "Sources/UI/CControlArray");
  for (int32_t i = 0; i < children.count(); ++i) {
    const CString title = titles != nullptr && i < titles->titles.count() ? *titles->titles[i] : unknownValueText;
    if (CError* err = setChildText(children[i], "object-title", title))
      return ORV_ERROR(err, "Sources/UI/CControlArray");
  }
  return nullptr;
}

CError* CControlArray::onObjectValueListUpdate() {
  CError* err = nullptr;
  if (isAttrMode)
    err = updateObjectValues();
  else if (valuesParam != nullptr)
    err = uiParamValuesChanged(valuesParam, 0, 0);
  if (err != nullptr)
    return ORV_ERROR(err, "Sources/UI/CControlArray");
  return nullptr;
}

} // namespace orv
