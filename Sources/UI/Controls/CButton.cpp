#include "UI/Controls/CButton.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringArray.h"
#include "UI/AttrReaders.h"
#include "UI/CDynListObject.h"
#include "UI/CDynListValueList.h"
#include "UI/CElementRecord.h"
#include "UI/CGlobalSettings.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

int32_t alignment(const CString& text, const char* far) {
  if (text == far)
    return 1;
  return text == "center" ? 0 : -1;
}

constexpr char kEmptyValue[] = "---";

} // namespace

CButton::CButton() noexcept {
  // The button decides its disabled look itself (updateDisabled).
  disableWhenAbsent = false;
  disableWhenInactive = false;
}

CButton::~CButton() = default;

// ---------------------------------------------------------------- set-up

CError* CButton::init() {
  if (CError* err = CFrame::init())
    return ORV_ERROR(err, getFullName());
  sharedAttribute.init(this, CString(), CString(), nullptr, CString("shared-attribute"));
  globalSettings.init(this, CString("ui.global-settings"), CString(), nullptr, CString());
  globalSettings.isRequired = true;
  activitySlot = addUIParamSlot(CString(".ui-param-activity"), false);
  isMouseWheelDisabled = getAttrBool("is-mouse-wheel-disabled");
  isPicture = getAttrBool("is-picture");
  isXButtonAllowed = getAttrBool("is-x-button-allowed");
  if (isPicture) {
    picAlignH = alignment(getAttrString("pic-alignment-h"), "right");
    picAlignV = alignment(getAttrString("pic-alignment-v"), "bottom");
  }
  isInverse = getAttrBool("is-inverse");
  isCheckbox = getAttrBool("is-checkbox");
  isRightClickAllowed = getAttrBool("is-right-click-allowed");
  // An inverse button starts unchecked, which it shows as "active".
  if (isInverse)
    if (CError* err = setState(CString("active")))
      return ORV_ERROR(err, getFullName());
  // A value list in place of a dynamic list gets the value-list adapter.
  if (CError* err = bindDynListByAttr(this, itemList, CString("item-list"), CString("item-list-updated"), false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateListState())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

bool CButton::readItems(CStringArray& out) {
  CDynListObject* list = itemList.get();
  if (list == nullptr)
    return false;
  list->getListItems(0, out);
  return true;
}

// ---------------------------------------------------------------- derived state

CError* CButton::updateListState() {
  CStringArray items;
  const bool empty = readItems(items) && (items.count() == 0 || (items.count() == 1 && *items[0] == kEmptyValue));
  const CString& title = getAttrString("title");
  const bool undefined = title == kEmptyValue || title == "?" || empty;
  if (CError* err = setAttrInt(CString("is-value-undefined"), undefined ? 1 : 0, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrInt(CString("is-item-list-empty"), empty ? 1 : 0, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CUIParam* CButton::availableActivityParam() const noexcept {
  return isUIParamActive() ? getSlotParam(activitySlot) : nullptr;
}

CError* CButton::updateDisabled(bool disabled) {
  bool off = disabled || getAttrBool("is-item-list-empty");
  // A bound parameter that is inactive: the activity parameter, or one of a
  // derived control's required ones (which also makes the handler inactive).
  for (int32_t slot = 0; slot < getUIParamSlotCount() && !off; ++slot)
    if (CUIParam* param = getSlotParam(slot); param != nullptr && !param->updateActive())
      off = true;
  if (CError* err = setDisabled(off))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::setChecked(bool value, bool writeParam) {
  if (value == checked)
    return nullptr;
  checked = value;
  if (CError* err = updateShadow(isPushed))
    return ORV_ERROR(err, getFullName());
  if (CUIParam* param = availableActivityParam(); writeParam && param != nullptr) {
    CElementRecord record;
    record[0] = checked ? 1.0 : 0.0;
    param->beginEdit(0, -1, nullptr, false);
    param->setPlainValue(0, -1, record);
    param->endEdit(false);
  }
  CError* err = checked != isInverse ? setState(CString("active")) : unsetState(CString("active"));
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  if (CError* sent = sendEvent(CString("state-changed"), false))
    return ORV_ERROR(sent, getFullName());
  return nullptr;
}

CError* CButton::updateShadow(bool pushed) {
  const bool hidden = getAttrBool("ui-style-shadow-hidden") || pushed || (checked && !isCheckbox);
  if (CError* err = setAttrInt(CString("is-shadow-hidden"), hidden ? 1 : 0, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- interface parameters

CError* CButton::uiParamSlotChanged(const CSlotChange& change) {
  if (change.slot != activitySlot || change.param == nullptr)
    return nullptr;
  const bool on = CAttrValue::roundToInt(change.param->getPlainValue(0, -1)[0]) != 0;
  if (on == checked)
    return nullptr;
  // Queued: when it runs it finds the state unchanged, so nothing is written back.
  if (CError* err = setAttrInt(CString("is-active"), on ? 1 : 0, false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setChecked(on, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::registerUIParam(CUIParam* param) {
  if (CError* err = CUIParamUpdateHandler::registerUIParam(param))
    return ORV_ERROR(err, getFullName());
  return updateDisabled(getAttrBool("is-disabled"));
}

CError* CButton::activateUIParam(CUIParam* param) {
  if (CError* err = CUIParamUpdateHandler::activateUIParam(param))
    return ORV_ERROR(err, getFullName());
  return updateDisabled(getAttrBool("is-disabled"));
}

CError* CButton::deactivateUIParam(CUIParam* param) {
  if (CError* err = CUIParamUpdateHandler::deactivateUIParam(param))
    return ORV_ERROR(err, getFullName());
  return updateDisabled(getAttrBool("is-disabled"));
}

// ---------------------------------------------------------------- attribute handlers

CError* CButton::attrIsDisabled(CAttrValue& value) {
  return updateDisabled(readAttrBool(value));
}

CError* CButton::attrImageSetIndex(CAttrValue& value) {
  int32_t index = 0;
  if (!value.getInt(index))
    index = 0;
  imageIndex = index;
  if (isPicture)
    invalidate();
  return nullptr;
}

CError* CButton::attrIsActive(CAttrValue& value) {
  return setChecked(readAttrBool(value), true);
}

CError* CButton::attrIsItemListEmpty(CAttrValue&) {
  return updateDisabled(getAttrBool("is-disabled"));
}

CError* CButton::attrIsTempPushed(CAttrValue& value) {
  const bool on = readAttrBool(value);
  if (on == isTempPushed)
    return nullptr;
  isTempPushed = on;
  CError* err = on ? setState(CString("temp-pushed")) : unsetState(CString("temp-pushed"));
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::attrSelectedItem(CAttrValue&) {
  return updateListState();
}

CError* CButton::attrTitle(CAttrValue&) {
  return updateListState();
}

CError* CButton::attrUiStyleShadowHidden(CAttrValue&) {
  return updateShadow(isPushed);
}

// ---------------------------------------------------------------- events

CError* CButton::onItemListUpdated() {
  return updateListState();
}

CError* CButton::selectNextItem(int32_t step, bool combineChanges) {
  CStringArray items;
  if (!readItems(items))
    return nullptr;
  CDynListObject* list = itemList.get();
  const int32_t start = getAttrInt("selected-item");
  const int32_t count = items.count();
  int32_t n = start;
  bool found = false;
  for (int32_t i = 0; i < count; ++i) {
    n += step;
    if (n < 0)
      n = count - 1;
    if (n >= count)
      n = 0;
    if (!list->isItemDisabled(0, n) && CValueList::isSelectableListItem(*items[n])) {
      found = true;
      break;
    }
  }
  if (!found || n == start)
    return nullptr;
  CAttrMap data;
  data.entry(CString("combine-changes")).setInt(combineChanges ? 1 : 0);
  data.entry(CString("index")).setInt(n);
  data.setFromString(CString("text"), *items[n]);
  if (CError* err = runEvent(CString("popup-result"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::onPopupToggleCheckPress(CAttrMap& data) {
  CStringArray items;
  if (readItems(items) && items.count() < 3)
    return nullptr;
  if (isPopupOpen())
    return nullptr;
  if (CError* err = runEvent(CString("popup-toggle"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::onPopupToggleCheckRelease() {
  CStringArray items;
  if (!readItems(items) || items.count() > 2 || items.count() == 0)
    return nullptr;
  const int32_t selected = getAttrInt("selected-item");
  // Also from a selection outside the list: the next index, else item 0.
  const int32_t next = selected >= 0 && selected + 1 < items.count() ? selected + 1 : 0;
  if (!CValueList::isSelectableListItem(*items[next]))
    return nullptr;
  CAttrMap data;
  data.entry(CString("index")).setInt(next);
  if (CError* err = runEvent(CString("popup-result"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::onSharedAttrToggle() {
  CSharedAttribute* shared = sharedAttribute.get();
  if (shared == nullptr)
    return nullptr;
  bool on = false;
  if (CAttrValue* value = shared->getAttributes().findValue(shared->getAttrName()); value != nullptr)
    on = value->getBool(on) && on;
  if (CError* err = shared->setSharedValue(CString(on ? "false" : "true")))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::openPopup(CAttrMap& data) {
  if (CError* err = CFrame::openPopup(data))
    return ORV_ERROR(err, getFullName());
  if (!isPopupOpen())
    return nullptr;
  if (CError* err = setAttrInt(CString("is-active"), 1, true))
    return ORV_ERROR(err, getFullName());
  isPushed = false;
  if (CError* err = showPushed(false, "pushed"))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::onPopupClosed(CAttrMap& data) {
  if (CError* err = CFrame::onPopupClosed(data))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrInt(CString("is-active"), 0, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- input

CError* CButton::showPushed(bool pushed, const char* states) {
  CError* err = pushed ? setState(CString(states)) : unsetState(CString(states));
  if (err == nullptr)
    err = onPushedChanged(pushed);
  if (err == nullptr)
    err = updateShadow(pushed);
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::pressWith(const char* event, CAttrMap* data) {
  isPushed = true;
  if (CError* err = runCommand(CString(event), data))
    return ORV_ERROR(err, getFullName());
  // The commands may have opened a popup, which ends the press.
  if (!isPushed)
    return nullptr;
  return showPushed(true, "pushed");
}

CError* CButton::releaseWith(const char* event, CAttrMap* data) {
  isPushed = false;
  if (CError* err = runCommand(CString(event), data))
    return ORV_ERROR(err, getFullName());
  return showPushed(false, "pushed");
}

CError* CButton::onPushedChanged(bool) {
  return nullptr;
}

CError* CButton::onMousePress(CAttrMap& data) {
  return pressWith("mouse-press", &data);
}

CError* CButton::onMousePressR(CAttrMap& data) {
  return isRightClickAllowed ? pressWith("mouse-press-r", &data) : nullptr;
}

CError* CButton::onMouseRelease(CAttrMap& data) {
  return releaseWith("mouse-release", &data);
}

CError* CButton::onMouseReleaseR(CAttrMap& data) {
  return isRightClickAllowed ? releaseWith("mouse-release-r", &data) : nullptr;
}

CError* CButton::onMouseCancel() {
  return releaseWith("mouse-cancel", nullptr);
}

CError* CButton::onMouseCancelR() {
  return isRightClickAllowed ? releaseWith("mouse-cancel-r", nullptr) : nullptr;
}

CError* CButton::onMouseEnterTop() {
  if (isEffectivelyDisabled())
    return nullptr;
  CError* err = isPushed ? showPushed(true, "hover pushed") : setState(CString("hover"));
  if (err == nullptr)
    err = runCommand(CString("mouse-enter"), nullptr);
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::onMouseExitTop() {
  if (isEffectivelyDisabled())
    return nullptr;
  // The press stays: coming back while held shows the pushed look again.
  CError* err = isPushed ? showPushed(false, "hover pushed") : unsetState(CString("hover"));
  if (err == nullptr)
    err = runCommand(CString("mouse-exit"), nullptr);
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CButton::onMouseWheel(CAttrMap& data) {
  if (isMouseWheelDisabled)
    return nullptr;
  CGlobalSettings* settings = globalSettings.get();
  if (settings == nullptr || !settings->isMouseWheelOnLists)
    return nullptr;
  const double delta = readEventReal(data, "delta", 0.0);
  CAttrMap steps;
  steps.entry(CString("xbutton")).setInt(delta < 0.0 ? 1 : 2);
  return onMouseXbuttonRelease(steps);
}

CError* CButton::onMouseXbuttonRelease(CAttrMap& data) {
  if (isMouseWheelDisabled)
    return nullptr;
  if (CError* err = runCommand(CString("mouse-xbutton-release"), &data))
    return ORV_ERROR(err, getFullName());
  if (!isXButtonAllowed)
    return nullptr;
  const int32_t button = readEventInt(data, "xbutton", 0);
  if (button == 1 || button == 2)
    if (CError* err = selectNextItem(button == 1 ? 1 : -1, true))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- picture mode

CError* CButton::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CFrame::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  if (isPicture)
    (void)getAlignedImageCoords(imageIndex, true, picAlignH, picAlignV, 1, picturePos[0], picturePos[1]);
  return nullptr;
}

CError* CButton::updateContentSize() {
  if (!isPicture)
    return nullptr;
  int32_t w = 0, h = 0;
  (void)getImageSetFrameSize(imageIndex, true, w, h, false);
  if (CError* err = setAttrDouble(CString("compact-width"), double(w), true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("compact-height"), double(h), true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

bool CButton::prepareDraw() {
  if (!isPicture)
    return CFrame::prepareDraw();
  (void)prepareImageSetFrame(pictureImage, imageIndex, true, true);
  return true;
}

void CButton::paint(const CPaintContext& context) {
  if (!isPicture) {
    CFrame::paint(context);
    return;
  }
  drawPreparedImage(context, pictureImage, picturePos[0], picturePos[1], 1, false, false);
}

// ---------------------------------------------------------------- class table

CObject* CButton::create() {
  return CControlCreator<CButton>::create();
}

void CButton::registerEvents(CClassInfo* info) {
  CFrame::registerEvents(info);
  ORV_BIND_ATTR(info, "image-set-index", CButton, attrImageSetIndex);
  ORV_BIND_ATTR(info, "is-active", CButton, attrIsActive);
  ORV_BIND_ATTR(info, "is-item-list-empty", CButton, attrIsItemListEmpty);
  ORV_BIND_ATTR(info, "is-temp-pushed", CButton, attrIsTempPushed);
  ORV_BIND_ATTR(info, "selected-item", CButton, attrSelectedItem);
  ORV_BIND_ATTR(info, "title", CButton, attrTitle);
  ORV_BIND_ATTR(info, "ui-style-shadow-hidden", CButton, attrUiStyleShadowHidden);
  ORV_BIND_EVENT(info, "item-list-updated", CButton, onItemListUpdated);
  ORV_BIND_EVENT_DATA(info, "popup-toggle-check-press", CButton, onPopupToggleCheckPress);
  ORV_BIND_EVENT(info, "popup-toggle-check-release", CButton, onPopupToggleCheckRelease);
  ORV_BIND_EVENT(info, "shared-attr-toggle", CButton, onSharedAttrToggle);
}

} // namespace orv
