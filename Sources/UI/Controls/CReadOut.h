#pragma once

#include "Core/CString.h"
#include "UI/CTextView.h"
#include "UI/CUIParamUpdateHandler.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CUIParam;
class CUIParamController;

// "ui:readout": a text view whose text ("title") the user can edit; it
// sends "text-changed" after an edit.
class CReadOut : public CTextView, public CUIParamUpdateHandler {
public:
  CReadOut() noexcept = default;
  ~CReadOut() override = default;

  [[nodiscard]] virtual CError* attrElement(CAttrValue& value);

  const CString& getValueText() const noexcept { return valueText; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CString valueText;
  CUIParam* param = nullptr;
  CUIParam* param2 = nullptr;
  // Made by the read-out for dragging.
  CUIParamController* dragController = nullptr;
};

} // namespace orv
