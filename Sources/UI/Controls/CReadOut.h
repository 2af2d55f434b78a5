#pragma once

#include <cstdint>

#include "Core/CString.h"
#include "UI/CTextView.h"
#include "UI/CUIParamUpdateHandler.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CUIParam;
class CUIParamController;

// "ui:readout": the text of one parameter element, edited by typing, the
// wheel and (unless "is-ui-param-controller-drag-disabled") dragging. With
// "bridge" or "shared-attribute" it makes its children "ui-param",
// "ui-param-controller" (with "needs-ui-param-controller") and, with
// "bridge-def", "ui-param-def" (in that order, from "ui-param-tag" and
// "ui-param-controller-tag"); its "title" is the value's text, else
// "default-value", else the text of "ui-param-def". A commit sends the typed
// text as one edit and puts the shown text back: the value that comes back
// shows itself. Without a bridge or shared attribute it is a plain field
// that keeps what was typed. Element -1 disables it. Main thread only.
class CReadOut : public CTextView, public CUIParamUpdateHandler {
public:
  CReadOut() noexcept = default;
  ~CReadOut() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;
  // Commits the first paragraph's text, then sends "text-changed".
  [[nodiscard]] CError* onTextChanged() override;

  void uiParamRegistered(CUIParam* param) override;
  void uiParamUnregistered(CUIParam* param) noexcept override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  // Composes and shows the text; the arguments are not used.
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t first, int32_t count) override;

  [[nodiscard]] virtual CError* attrElement(CAttrValue& value);

  // Nothing without a value parameter or for the element shown.
  [[nodiscard]] CError* setElement(int32_t index);
  // Disabled while the value parameter is inactive or the element is negative.
  [[nodiscard]] CError* updateDisabled();

  const CString& getDisplayText() const noexcept { return displayText; }
  int32_t getElement() const noexcept { return element; }
  bool isDragDisabled() const noexcept { return dragDisabled; }
  CUIParam* getValueParam() const noexcept { return valueParam; }
  CUIParam* getDefaultParam() const noexcept { return defaultParam; }
  CUIParamController* getController() const noexcept { return controller; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // The value's text of the element in the parameter's current group.
  CString formatted(CUIParam* param) const;
  [[nodiscard]] CError* showTitle(const CString& text);
  bool handsDrag() const noexcept { return controller != nullptr && !dragDisabled; }

  CString displayText;
  int32_t element = -1;
  bool hasSharedAttribute = false;
  bool dragDisabled = false;
  CUIParam* valueParam = nullptr;
  CUIParam* defaultParam = nullptr;
  CUIParamController* controller = nullptr;
};

} // namespace orv
