#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CPreparedImage.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/Controls/CFrame.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CDynListObject;
class CError;
class CGlobalSettings;
class CSharedAttribute;

// "ui:button-base": the push button, switch, check box and item stepper.
// The data set wires most buttons through view commands on the mouse
// events; the button adds its press states ("hover", "pushed"), the checked
// state "is-active" shown as "active" and mirrored to the interface
// parameter ".ui-param-activity", stepping through "item-list" (wheel,
// extra buttons, clicks on short lists, the popup on longer ones), the
// toggle of a shared attribute, a picture mode that shows one image of its
// set in place of the frame, and the derived attributes "is-shadow-hidden",
// "is-item-list-empty" and "is-value-undefined". Main thread only; paint
// reads what prepareDraw made.
class CButton : public CFrame, public CUIParamUpdateHandler {
public:
  CButton() noexcept;
  ~CButton() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* attrIsDisabled(CAttrValue& value) override;

  // --- input
  [[nodiscard]] CError* onMouseCancel() override;
  [[nodiscard]] CError* onMouseCancelR() override;
  [[nodiscard]] CError* onMouseEnterTop() override;
  [[nodiscard]] CError* onMouseExitTop() override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePressR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseReleaseR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseXbuttonRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onPopupClosed(CAttrMap& data) override;
  [[nodiscard]] CError* openPopup(CAttrMap& data) override;

  // --- drawing (picture mode; otherwise the frame's)
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  bool prepareDraw() override;
  [[nodiscard]] CError* updateContentSize() override;

  // --- class-table handlers
  [[nodiscard]] virtual CError* attrImageSetIndex(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsItemListEmpty(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsActive(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsTempPushed(CAttrValue& value);
  [[nodiscard]] virtual CError* attrSelectedItem(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTitle(CAttrValue& value);
  [[nodiscard]] virtual CError* attrUiStyleShadowHidden(CAttrValue& value);
  [[nodiscard]] virtual CError* onItemListUpdated();
  [[nodiscard]] virtual CError* onPopupToggleCheckPress(CAttrMap& data);
  [[nodiscard]] virtual CError* onPopupToggleCheckRelease();
  [[nodiscard]] virtual CError* onSharedAttrToggle();

  // --- interface parameters
  [[nodiscard]] CError* uiParamSlotChanged(const CSlotChange& change) override;
  [[nodiscard]] CError* registerUIParam(CUIParam* param) override;
  [[nodiscard]] CError* activateUIParam(CUIParam* param) override;
  [[nodiscard]] CError* deactivateUIParam(CUIParam* param) override;

  // Steps through the item list from "selected-item", wrapping, over the
  // items that are enabled and selectable; a new item is reported as the
  // button's own "popup-result".
  [[nodiscard]] virtual CError* selectNextItem(int32_t step, bool combineChanges);
  // Called whenever the pushed look is shown or removed; nothing here.
  [[nodiscard]] virtual CError* onPushedChanged(bool pushed);

  [[nodiscard]] CError* updateListState();
  [[nodiscard]] CError* updateDisabled(bool disabled);
  [[nodiscard]] CError* setChecked(bool checked, bool writeParam);
  [[nodiscard]] CError* updateShadow(bool pushed);

  // --- state, for tests and the derived controls
  bool isChecked() const noexcept { return checked; }
  bool isPushedNow() const noexcept { return isPushed; }
  bool isPictureMode() const noexcept { return isPicture; }
  int32_t getImageIndex() const noexcept { return imageIndex; }
  void getPicturePos(int32_t& x, int32_t& y) const noexcept { x = picturePos[0], y = picturePos[1]; }
  CUIParam* getActivityParam() const noexcept { return getSlotParam(activitySlot); }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  // The items of list 0 (their records cached); false without a list.
  bool readItems(CStringArray& out);
  // The shared steps of a press, a release or a cancel with the commands of event.
  [[nodiscard]] CError* pressWith(const char* event, CAttrMap* data);
  [[nodiscard]] CError* releaseWith(const char* event, CAttrMap* data);
  // The pushed look on or off: the state, the hook and the shadow.
  [[nodiscard]] CError* showPushed(bool pushed, const char* states);
  // The activity parameter, when bound and the handler is active.
  CUIParam* availableActivityParam() const noexcept;

  CTarget<CGlobalSettings*> globalSettings;
  CPreparedImage pictureImage;
  int32_t picAlignH = -1;
  int32_t picAlignV = -1;
  int32_t imageIndex = 0;
  bool checked = false;
  bool isInverse = false;
  bool isCheckbox = false;
  bool isMouseWheelDisabled = false;
  bool isPicture = false;
  bool isPushed = false;
  bool isRightClickAllowed = false;
  bool isTempPushed = false;
  bool isXButtonAllowed = false;
  CTarget<CDynListObject*> itemList;
  int32_t picturePos[2] = {0, 0};
  CTarget<CSharedAttribute*> sharedAttribute;
  int32_t activitySlot = -1;
};

} // namespace orv
