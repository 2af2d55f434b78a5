#pragma once

#include "Core/CTarget.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CButton;
class CClassInfo;
class CError;
class CSharedAttribute;

// "ui:selector-scale": the interface-scale pop-up behind a drop-down button;
// the two scale settings are shared attributes.
class CSelectorScale : public CView {
public:
  CSelectorScale() noexcept = default;
  ~CSelectorScale() override = default;

  [[nodiscard]] virtual CError* attrScale(CAttrValue& value);
  [[nodiscard]] virtual CError* attrScale2(CAttrValue& value);
  [[nodiscard]] virtual CError* attrScaleUsesr(CAttrValue& value);
  [[nodiscard]] virtual CError* onSelectScale(CAttrMap& data);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CTarget<CButton*> dropDownButton;
  CTarget<CSharedAttribute*> scaleSetting;
  CTarget<CSharedAttribute*> scaleSetting2;
};

} // namespace orv
