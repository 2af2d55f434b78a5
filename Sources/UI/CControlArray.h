#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CUIParamUndoGroup.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CAudioInterfaceClient;
class CClassInfo;
class CDynListObject;
class CError;
class CUIParam;
class CValueList;

// "ui:control-array": a row of child controls made from the run-time
// template "object-tag", one per element of a parameter ("object0",
// "object1", ...). Each child gets "object-index", "object-index-incr",
// "object-title", "object-value" (the list position it shows) and
// "object-value-title". The count comes from "object-title-list", the
// interface parameter "ui-param-count" or "object-count"; the values from
// "ui-param-values" (child i shows element i) through the dynamic list
// "object-value-list". A popup choice of a child writes the chosen item's
// value + the parameter's minimum; a value without an item shows
// "unknown-value-char" and the state "error" on the child's
// "object-state-path". In "is-attr-mode" the array's own "object-value"
// stands for every child. Main thread only.
class CControlArray : public CView, public CUIParamUpdateHandler {
public:
  CControlArray() noexcept = default;
  ~CControlArray() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  void notifyDisabledChanged() override;
  [[nodiscard]] CError* attrIsDisabled(CAttrValue& value) override;
  [[nodiscard]] CError* onPopupResult(CAttrMap& data) override;

  void uiParamRegistered(CUIParam* param) override;
  void uiParamUnregistered(CUIParam* param) noexcept override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;

  [[nodiscard]] virtual CError* attrElement(CAttrValue& value);
  [[nodiscard]] virtual CError* attrSelectedObject(CAttrValue& value);
  [[nodiscard]] virtual CError* onObjectTitleListUpdate();
  [[nodiscard]] virtual CError* onObjectValueListUpdate();
  [[nodiscard]] virtual CError* onSetObjectValueByString(CAttrMap& data);
  [[nodiscard]] virtual CError* onToggleDefaultValue(CAttrMap& data);

  [[nodiscard]] CError* setObjectCount(int32_t n);
  [[nodiscard]] CError* updateObjectValues();
  // The list position child i shows; -1 when none.
  int32_t getObjectValue(int32_t i);
  [[nodiscard]] CError* bindValueList();
  [[nodiscard]] CError* updateDisabled(bool disabled);
  // The view's flag, then the children refreshed.
  [[nodiscard]] CError* setArrayDisabled(bool disabled);

  int32_t getObjectCount() const noexcept { return children.count(); }
  CView* getObject(int32_t i) const noexcept { return children[i]; }
  CUIParam* getValuesParam() const noexcept { return valuesParam; }
  CUIParam* getCountParam() const noexcept { return countParam; }

private:
  // The own flag or any ancestor view's.
  bool isDisabledHere() const noexcept;
  // The texts of list 0, read afresh; false without a bound list.
  bool readValueTitles(CStringArray& out);
  CObject* stateViewOf(CView* child) const;
  double valueOf(int32_t element) const;
  [[nodiscard]] CError* setChildInt(CView* child, const char* name, int32_t value);
  [[nodiscard]] CError* setChildText(CView* child, const char* name, const CString& text);

  int32_t element = 0;
  CTarget<CAudioInterfaceClient*> interfaceClient;
  bool isAttrMode = false;
  bool isCallPopupResult = false;
  bool isDisableValuesUpdate = false;
  bool isIgnoreInactiveValues = false;
  bool isUniqueValuesOnly = false;
  bool initialised = false;
  CArray<CView*, 8> children;
  CString objectTag;
  CTarget<CValueList*> titleList;
  CTarget<CDynListObject*> valueList;
  CUIParamUndoGroup editGroup;
  CMap<int32_t, CMap<int32_t, double>> savedToggleValues;
  CUIParam* countParam = nullptr;
  CUIParam* selectedObjectParam = nullptr;
  CUIParam* valuesParam = nullptr;
  CString unknownValueText;
  CString valueSeparator;
};

} // namespace orv
