// The text view's mouse: the hovered row, presses that place the caret or
// start an edit, releases that select a row and report it, the remove
// button, the right button, the wheel and "text-changed".

#include <algorithm>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CDynListObject.h"
#include "UI/CTextView.h"
#include "UI/CWindowRenderer.h"
#include "UI/IViewWindowSink.h"

namespace orv {

namespace {

// The window renderer that the root view's "window" names; null for none.
CWindowRenderer* findRenderer(const CView* view) {
  const CView* root = view->getRootView();
  if (root == nullptr)
    return nullptr;
  const CString& path = root->getAttrString("window");
  return path.isEmpty() ? nullptr : dynamic_cast<CWindowRenderer*>(root->findObject(path));
}

} // namespace

int32_t CTextView::hoverRowInList() {
  const int32_t h = wrapper->getHoverRow();
  return h < wrapper->getParagraphCount() ? h : -1;
}

CError* CTextView::onMouseEnter() {
  if (CError* err = setState(CString("hover")))
    return ORV_ERROR(err, getFullName());
  if (CError* err = runCommand(CString("mouse-enter"), nullptr))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onMouseExit() {
  if (CError* err = unsetState(CString("hover")))
    return ORV_ERROR(err, getFullName());
  if (CError* err = runCommand(CString("mouse-exit"), nullptr))
    return ORV_ERROR(err, getFullName());
  if (wrapper != nullptr) {
    wrapper->trackPointer(-1.0, -1.0, false);
    updatePaintLayers();
  }
  return nullptr;
}

CError* CTextView::onMouseTopExit() {
  if (wrapper != nullptr) {
    wrapper->trackPointer(-1.0, -1.0, false);
    updatePaintLayers();
  }
  return nullptr;
}

CError* CTextView::onMouseMove(CAttrMap& data) {
  pendingHoverX = pendingHoverY = 0.0;
  const double x = readEventReal(data, "x", 0.0);
  const double y = readEventReal(data, "y", 0.0);
  if (wrapper != nullptr) {
    const int32_t before = hoverRowInList();
    const bool drag = isMouseDownInside && readEventBool(data, "is-button-l");
    wrapper->trackPointer(x + getScrollPixelsX(), y + getScrollPixelsY(), drag);
    updatePaintLayers();
    if (hoverRowInList() != before) {
      if (IViewWindowSink* s = getSink()) {
        CAttrMap none;
        if (CError* err = s->runWindowEvent(CString("reset-auto-click"), none))
          return ORV_ERROR(err, getFullName());
      }
    }
    updateRemoveButtonHover(x, y);
  }
  if (CError* err = runCommand(CString("mouse-move"), &data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CTextView::updateRemoveButtonHover(double x, double y) {
  if (removeGlyph == nullptr || wrapper == nullptr) {
    isRemoveButtonHovered = isRemoveButtonPressed = false;
    return;
  }
  updateRemoveButton(false);
  const CViewRect& r = area.getRect();
  const double px = CAttrValue::roundToInt(x + r.x);
  const double py = CAttrValue::roundToInt(y + r.y);
  const double pad = CAttrValue::roundToInt(4.0 * getDisplayScale());
  // A button that is not shown (no hovered row) is never hovered.
  const bool hovered = removeButtonWidth > 0 && removeButtonX - pad <= px &&
                       px < removeButtonX + pad + removeButtonWidth && removeButtonY - pad <= py &&
                       py < removeButtonY + pad + removeButtonHeight;
  if (hovered != isRemoveButtonHovered) {
    isRemoveButtonHovered = hovered;
    wrapper->invalidateRow(wrapper->getHoverRow());
  }
}

CError* CTextView::onMousePress(CAttrMap& data) {
  bool doubleClick = readEventBool(data, "is-double-click");
  const double x = readEventReal(data, "x", 0.0);
  const double y = readEventReal(data, "y", 0.0);
  if (wrapper == nullptr)
    return nullptr;
  updateRemoveButtonHover(x, y);
  // The wrapper's y of the pointer.
  const double textY = y + getScrollPixelsY();
  if (doubleClick && (isRemoveButtonHovered || wrapper->isUnavailableAt(textY))) {
    data.entry(CString("is-double-click")).setInt(0);
    doubleClick = false;
  }
  isMouseDownInside = true;
  if (isRemoveButtonHovered) {
    isRemoveButtonPressed = true;
    wrapper->invalidateRow(wrapper->getHoverRow());
    return nullptr;
  }
  if (wrapper->readOnly) {
    if (doubleClick && isEditBoxOnDblClick) {
      if (CError* err = startParagraphEdit(0, true))
        return ORV_ERROR(err, getFullName());
    } else if (doubleClick) {
      isClickEditSuppressed = true;
      if (wrapper->getSelectedRow() >= 0) {
        if (CError* err = sendEvent(CString("paragraph-dbl-clicked"), false))
          return ORV_ERROR(err, getFullName());
      }
    } else if (isEditBoxOnSingleClick) {
      if (CError* err = startParagraphEdit(0, true))
        return ORV_ERROR(err, getFullName());
    }
  }
  wrapper->pressAt(x + getScrollPixelsX(), textY, doubleClick);
  updatePaintLayers();
  if (CError* err = runCommand(CString("mouse-press"), &data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::removeHoveredParagraph(double x, double y) {
  isRemoveButtonPressed = false;
  const int32_t hover = hoverRowInList();
  CValueList* values = valueListTarget.getOwner() != nullptr ? valueListTarget.get() : nullptr;
  if (hover < 0 || values == nullptr)
    return nullptr;
  double w = 0.0, before = 0.0;
  wrapper->getTextSize(w, before);
  const double pixelOffset = (isScrollable ? area.offsetY : 0.0) * before;

  CStringArray copy(values->values);
  if (hover < copy.count()) {
    copy.removeAt(hover);
    const int32_t selected = wrapper->getSelectedRow();
    if (selected == hover)
      wrapper->setSelectedParagraph(-1);
    else if (selected > hover)
      wrapper->setSelectedParagraph(selected - 1);
  }
  wrapper->removeParagraph(hover);
  wrapper->setHoverRow(-1);
  updatePaintLayers();
  if (CError* err = values->setValues(copy))
    return ORV_ERROR(err, getFullName());

  double after = 0.0;
  wrapper->getTextSize(w, after);
  const double ratio = isScrollable ? area.ratioY : 1.0;
  const double offset = std::clamp(after > 0.0 ? pixelOffset / after : 0.0, 0.0, std::max(0.0, 1.0 - ratio));
  if (CError* err = setAttrDouble(CString("offset-y"), offset, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = fireUpdateScroller())
    return ORV_ERROR(err, getFullName());
  const CViewRect& r = area.getRect();
  pendingHoverX = x + r.x;
  pendingHoverY = y + r.y;
  return nullptr;
}

CError* CTextView::sendPopupResult(CObject* target, const CString& redirectAttr, int32_t index) {
  CObject* receiver = findObject(target->getAttrString(redirectAttr));
  if (receiver == nullptr)
    return nullptr;
  CAttrMap data;
  CDynListObject* list = findDynList();
  if (list != nullptr) {
    CAttrMap info;
    if (CError* err = list->getItemInfo(listId, index, info))
      return ORV_ERROR(err, getFullName());
    for (auto& entry : info) {
      CString text;
      entry.value.getText(text);
      data.setFromString(entry.key, text);
    }
  }
  data.entry(CString("list-id")).setInt(list != nullptr ? listId : -1);
  data.entry(CString("index")).setInt(index);
  data.setFromString(CString("text"), index < itemTitles.count() ? *itemTitles[index]
                                                                  : wrapper->getParagraph(index).displayText);
  const CView* owner = getWindowOwner();
  data.setFromString(CString("source-popup"), owner != nullptr ? owner->getFullName() : CString());
  if (CError* err = receiver->runEvent(CString("popup-result"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CTextView::dropEditBoxDelayTimer() {
  if (editBoxDelayTimer == nullptr)
    return;
  unlistenObject(editBoxDelayTimer->getFullName(), CString("tick"));
  editBoxDelayTimer->destroy();
  editBoxDelayTimer = nullptr;
}

CError* CTextView::onMouseRelease(CAttrMap& data) {
  isMouseDownInside = false;
  const double x = readEventReal(data, "x", 0.0);
  const double y = readEventReal(data, "y", 0.0);
  const double textY = y + getScrollPixelsY();
  if (wrapper == nullptr || wrapper->isUnavailableAt(textY))
    return nullptr;
  if (isRemoveButtonPressed) {
    if (CError* err = removeHoveredParagraph(x, y))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }

  const int32_t before = wrapper->getSelectedRow();
  wrapper->releaseAt(x + getScrollPixelsX(), textY);
  updatePaintLayers();
  const int32_t now = wrapper->getSelectedRow();
  const int32_t hover = hoverRowInList();
  const bool reclick = before == now && now >= 0 && hover >= 0 && !wrapper->getParagraph(hover).unavailable;

  // No row selected (the rows cannot be): there is no choice to report.
  if (now >= 0 && (now != before || sendSameResult)) {
    if (CError* err = sendEvent(CString("selected-paragraph-changed"), false))
      return ORV_ERROR(err, getFullName());
    hideEditBox();
    const CString& targetPath = getAttrString("result-target");
    CObject* target = targetPath.isEmpty() ? nullptr : findObject(targetPath);
    bool opened = false;
    if (CError* err = openPopup(now, opened))
      return ORV_ERROR(err, getFullName());
    if (!opened && target != nullptr) {
      const CString& indexAttr = getAttrString("result-target-index-attr");
      if (!indexAttr.isEmpty()) {
        if (CError* err = target->setAttrInt(indexAttr, now, true))
          return ORV_ERROR(err, getFullName());
      }
      const CString& redirectAttr = getAttrString("result-target-redirect-attr");
      if (!redirectAttr.isEmpty()) {
        if (CError* err = sendPopupResult(target, redirectAttr, now))
          return ORV_ERROR(err, getFullName());
      }
    }
  }

  if (reclick && getAttrBool("is-selected-paragraph-click-cancels")) {
    CDynListObject* list = findDynList();
    if (list == nullptr || list->getChildListId(listId, now) == -1) {
      if (CError* err = runEvent(CString("close-window")))
        return ORV_ERROR(err, getFullName());
    }
  }

  dropEditBoxDelayTimer();
  if (isClickEditSuppressed) {
    isClickEditSuppressed = false;
  } else if (reclick && isEditBoxOnClick) {
    CAttrMap params;
    params.entry(CString("interval")).setReal(getAttrDouble("paragraph-click-edit-delay"));
    CObject* made = nullptr;
    // Given at init, over the template's own interval.
    CError* err = createChild(made, getAttrString("interval-timer-tag"), CString("editbox-timer"), true, &params,
                              nullptr);
    if (err != nullptr) {
      // A timer whose set-up failed is not kept.
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    editBoxDelayTimer = made;
    listenObject(made->getFullName(), CString("tick"), CString("editbox-timer"));
  }

  if (CError* err = runCommand(CString("mouse-release"), &data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onMouseReleaseR(CAttrMap& data) {
  if (getAttrBool("is-right-click-selects")) {
    if (CError* err = onMouseRelease(data))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = runCommand(CString("mouse-release-r"), &data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onMouseWheel(CAttrMap& data) {
  if (CWindowRenderer* renderer = findRenderer(this))
    renderer->focusLossGuardTime = 0.0;
  if (CError* err = releaseKeyFocus())
    return ORV_ERROR(err, getFullName());
  if (!isScrollable || getState() < 3)
    return nullptr;
  if (CView* bar = getVerticalScroller()) {
    if (CError* err = bar->runEvent(CString("mouse-wheel"), data))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = updateLayout())
    return ORV_ERROR(err, getFullName());
  double px = -1.0, py = -1.0;
  getPointerPosition(px, py, false, false);
  const CViewRect& r = area.getRect();
  if (wrapper != nullptr && px >= 0.0 && px < r.width && py >= 0.0 && py < r.height) {
    wrapper->trackPointer(px + getScrollPixelsX(), py + getScrollPixelsY(), false);
    updatePaintLayers();
  }
  return nullptr;
}

CError* CTextView::onTextChanged() {
  if (CError* err = sendEvent(CString("text-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
