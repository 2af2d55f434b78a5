// Editing, focus and keys of the text view: the focused view edits in place
// through its wrapper; a list or a single-value field opens the temporary
// edit box "temp-editbox" over a paragraph instead, whose text view
// "readout" takes the focus and sends its text back at its blur. Edit
// boxes, tab-group members, the window and keyboards are found by name on
// each use, so an object destroyed meanwhile is skipped.

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/AttrReaders.h"
#include "UI/CGlobalSettings.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/CWindowRenderer.h"

namespace orv {

namespace {

constexpr uint32_t kCodeEscape = 0xE001;
constexpr uint32_t kCodeBackspace = 0xE004;
constexpr uint32_t kCodeTab = 0xE005;
constexpr uint32_t kCodeReturn = 0xE006;
// Ahead of the layout's lapse: a keyboard opening steals no focus.
constexpr double kKeyboardFocusGuard = 0.2;
constexpr int32_t kEditBoxZOffset = 10000;

constexpr const char* kEditBoxEvent = "editbox-text-changed";
constexpr const char* kReadoutSuffix = ".readout";

// "L6.0000": the letter and v with exactly four decimals, rounded half away
// from zero.
CString borderToken(const char* side, double v) {
  return CString(side, CString::formatFixed(CAttrValue::roundToInt64(v * 10000.0), 4));
}

// The view and every view above it are shown.
bool isShownInWindow(const CView* view) {
  for (const CView* v = view; v != nullptr; v = v->getParentView())
    if (!v->getArea().isShown())
      return false;
  return true;
}

} // namespace

CObject* CTextView::findWindow() const {
  const CView* owner = getWindowOwner();
  if (owner == nullptr)
    return nullptr;
  const CString& name = owner->getAttrString("window");
  return name.isEmpty() ? nullptr : findObject(name);
}

bool CTextView::showsVirtualKeyboard() {
  if (!isVirtualKeyboardAllowed)
    return false;
  // The link logs its missing target.
  CGlobalSettings* settings = globalSettings.operator->();
  return settings != nullptr && settings->showVirtualKeyboard;
}

// ---------------------------------------------------------------- focus

CError* CTextView::onFocus(CAttrMap& data) {
  focused = true;
  textAtFocus = wrapper->getParagraph(0).displayText;
  if (CView* owner = getWindowOwner())
    listenObject(owner->resolveFullName(CString(".window-renderer.cursor-timer")), CString("tick"),
                 CString("cursor-timer"));
  if (CError* err = updateLayout())
    return ORV_ERROR(err, getFullName());
  const bool select = isSelectAllOnFocus || readEventBool(data, "is-tab");
  wrapper->beginEdit(select, isSelectAllOnFocus);
  if (showsVirtualKeyboard()) {
    isPendingVirtualKeyboard = true;
    if (auto* window = dynamic_cast<CWindowRenderer*>(findWindow()))
      window->focusLossGuardTime = getCurrentTime() + kKeyboardFocusGuard;
    queueChanged();
  }
  if (CError* err = runCommand(CString("focus"), &data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onBlur() {
  if (showsVirtualKeyboard()) {
    if (CError* err = runEvent(CString("popup-toggle")))
      return ORV_ERROR(err, getFullName());
  }
  focused = false;
  wrapper->resetCaret();
  if (CView* owner = getWindowOwner())
    unlistenObject(owner->resolveFullName(CString(".window-renderer.cursor-timer")), CString("tick"));
  const bool cancelled = wrapper->isCancelled();
  if (CError* err = runCommand(CString("blur"), nullptr))
    return ORV_ERROR(err, getFullName());
  if (cancelled) {
    if (CError* err = setAttrString(CString("title"), textAtFocus, true))
      return ORV_ERROR(err, getFullName());
  } else {
    if (CError* err = onTextChanged())
      return ORV_ERROR(err, getFullName());
  }
  CAttrMap changed;
  changed.entry(CString("text")).setText(wrapper->getParagraph(0).displayText);
  changed.entry(CString("paragraph-index")).setInt(getAttrInt("paragraph-index"));
  changed.entry(CString("is-cancelled")).setInt(cancelled ? 1 : 0);
  if (CError* err = sendEventWithData(CString(kEditBoxEvent), changed, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- keys

CError* CTextView::onKeyPress(CAttrMap& data) {
  const int32_t code = readEventInt(data, "keycode", 0);
  const bool ctrl = readEventBool(data, "is-ctrl");
  const bool shift = readEventBool(data, "is-shift");
  if (isAcceptEnter && uint32_t(code) == kCodeReturn) {
    if (CError* err = requestKeyFocus(CString(), false))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  if (uint32_t(code) == kCodeTab && !ctrl) {
    if (CError* err = moveTabFocus(shift))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  bool finished = false;
  wrapper->processKey(uint32_t(code), ctrl, shift, finished);
  if (CError* err = updateContentSize())
    return ORV_ERROR(err, getFullName());
  if (finished) {
    // Escape: the focus goes at once, guard or not.
    if (auto* window = dynamic_cast<CWindowRenderer*>(findWindow()))
      window->focusLossGuardTime = 0.0;
    if (CError* err = releaseKeyFocus())
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CTextView::requestKeyFocus(const CString& name, bool isTab) {
  CObject* window = findWindow();
  if (window == nullptr)
    return nullptr;
  CAttrMap data;
  data.entry(CString("key-focus-view")).setFromString(name);
  data.entry(CString("is-tab")).setInt(isTab ? 1 : 0);
  if (CError* err = window->runEvent(CString("change-key-focus"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::moveTabFocus(bool backward) {
  CTextView* owner = this;
  const CString& ownerName = getAttrString("temp-editbox-owner");
  if (!ownerName.isEmpty())
    if (auto* boxOwner = dynamic_cast<CTextView*>(findObject(ownerName)))
      owner = boxOwner;
  CView* windowOwner = owner->getWindowOwner();
  if (windowOwner == nullptr || owner->tabGroupListPath.isEmpty())
    return nullptr;
  auto* list = dynamic_cast<CValueList*>(windowOwner->findObject(owner->tabGroupListPath));
  if (list == nullptr || list->values.count() < 2)
    return nullptr;
  // A copy: a focus change may alter the list.
  const CStringArray names(list->values);
  const int32_t n = names.count();
  int32_t i = names.indexOf(owner->getFullName());
  if (i < 0)
    return nullptr;
  CView* next = nullptr;
  for (int32_t tries = 0; tries < 2 * n && next == nullptr; ++tries) {
    i = backward ? (i == 0 ? n - 1 : i - 1) : (i == n - 1 ? 0 : i + 1);
    auto* candidate = dynamic_cast<CView*>(findObject(*names[i]));
    if (candidate != nullptr && candidate != owner && candidate != this && isShownInWindow(candidate) &&
        !candidate->isEffectivelyDisabled())
      next = candidate;
  }
  if (next == nullptr)
    return nullptr;
  auto* text = dynamic_cast<CTextView*>(next);
  if (text != nullptr && (text->isEditBoxOnDblClick || text->isEditBoxOnSingleClick)) {
    if (CError* err = text->startParagraphEdit(0, true))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  if (CError* err = requestKeyFocus(next->getFullName(), true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- the edit box

CError* CTextView::startParagraphEdit(int32_t paragraph, bool ask) {
  const CString& askEvent = getAttrString("editbox-can-rename-event");
  if (ask && !askEvent.isEmpty()) {
    const CString& targetName = getAttrString("editbox-can-rename-target");
    CObject* target = targetName.isEmpty() ? nullptr : findObject(targetName);
    if (target != nullptr) {
      if (CError* err = target->runEvent(CString(askEvent)))
        return ORV_ERROR(err, getFullName());
    }
    return nullptr;
  }
  pendingEditParagraph = paragraph;
  isPendingEditBox = true;
  queueChanged();
  return nullptr;
}

CError* CTextView::runDeferredEdits() {
  if (isPendingEditBox) {
    isPendingEditBox = false;
    if (CError* err = showEditBox())
      return ORV_ERROR(err, getFullName());
  }
  if (isPendingVirtualKeyboard) {
    if (CError* err = openVirtualKeyboard())
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CTextView::showEditBox() {
  hideEditBox();
  const int32_t p = pendingEditParagraph < 0 ? wrapper->getSelectedRow() : pendingEditParagraph;
  scrollTargetParagraph = p;
  if (CError* err = scrollToParagraph(false))
    return ORV_ERROR(err, getFullName());
  editParagraph = p;
  const CParagraph& paragraph = wrapper->getParagraph(p);
  const double scale = getDisplayScale();

  CAttrMap attrs;
  const auto text = [&attrs](const char* name, const CString& value) {
    attrs.entry(CString(name)).setFromString(value);
  };
  const auto inheritable = [this](const char* own, const char* inherited) -> const CString& {
    const CString& value = getAttrString(own);
    return value == "inherit" ? getAttrString(inherited) : value;
  };
  text("accept-chars", getAttrString("accept-chars"));
  const CString& keyboard = getAttrString("virtual-keyboard-tag");
  text("virtual-keyboard-tag", keyboard.isEmpty() ? CString("ui:virtual-keyboard") : keyboard);
  attrs.entry(CString("max-paragraph-length")).setInt(maxParagraphLength);
  attrs.entry(CString("paragraph-index")).setInt(p);
  text("placement", getAttrString("editbox-placement"));
  text("placement-match", getFullName());
  text("readout-placement", getAttrString("editbox-readout-placement"));
  text("readout-placement-match", getFullName());
  text("tab-group", getAttrString("tab-group"));
  text("text-alignment", inheritable("editbox-text-alignment", "text-alignment"));
  text("text-alignment-v", inheritable("editbox-text-alignment-v", "text-alignment-v"));
  text("temp-editbox-owner", getFullName());
  text("title", paragraph.displayText);
  attrs.entry(CString("z-index")).setInt(getZIndex() + kEditBoxZOffset);
  if (getAttrBool("is-editbox-full")) {
    text("width", CString("100%"));
    text("height", CString("100%"));
  } else {
    text("outer-border", borderToken("L", area.innerBorder.left / scale) + " " +
                             borderToken("T", paragraph.startY / scale));
    text("width", CString("compact"));
    text("height", CString("compact"));
  }

  CObject* box = nullptr;
  CError* made = createChild(box, getAttrString("editbox-popup-tag"), CString("temp-editbox"), true, &attrs, nullptr);
  if (made != nullptr) {
    // A box that failed to start goes, so that the next request is not
    // given a second name.
    if (box != nullptr)
      box->releaseBridged();
    return ORV_ERROR(made, getFullName());
  }
  editBoxName = box->getFullName();
  const CString readout(editBoxName + kReadoutSuffix);
  listenObject(readout, CString(kEditBoxEvent), CString(kEditBoxEvent));
  if (CError* err = requestKeyFocus(readout, true))
    return ORV_ERROR(err, getFullName());
  wrapper->trackPointer(-1.0, -1.0, false);
  invalidate();
  if (CError* err = sendEvent(CString("editbox-shown"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CTextView::hideEditBox() {
  if (!editBoxName.isEmpty()) {
    if (CObject* box = findObject(editBoxName)) {
      unlistenObject(editBoxName + kReadoutSuffix, CString(kEditBoxEvent));
      box->releaseBridged();
    }
  }
  editBoxName = CString();
  editParagraph = -1;
  invalidate();
  logAndRelease(sendEvent(CString("editbox-hidden"), false));
}

CError* CTextView::onEditBoxTextChanged(CAttrMap& data) {
  isClickEditSuppressed = true;
  hideEditBox();
  if (readEventBool(data, "is-cancelled"))
    return nullptr;
  CString text;
  data.getText("text", text);
  if (text.isEmpty())
    text = getAttrString("editbox-empty-value");
  const int32_t q =
      isEditBoxOnDblClick || isEditBoxOnSingleClick ? 0 : readEventInt(data, "paragraph-index", 0);
  // A row that is gone (the list may have shrunk while the box was open)
  // takes nothing and nothing is announced.
  if (q < 0 || q >= wrapper->getParagraphCount() || text == wrapper->getParagraph(q).displayText)
    return nullptr;
  wrapper->setParagraphText(q, text);
  if (CError* err = updateContentSize())
    return ORV_ERROR(err, getFullName());
  if (CError* err = onTextChanged())
    return ORV_ERROR(err, getFullName());
  invalidate();
  if (CError* err = fireUpdateScroller())
    return ORV_ERROR(err, getFullName());
  CAttrMap changed;
  changed.entry(CString("paragraph-index")).setInt(q);
  if (CError* err = sendEventWithData(CString("paragraph-text-changed"), changed, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onEditBoxTimer() {
  if (editBoxDelayTimer != nullptr) {
    unlistenObject(editBoxDelayTimer->getFullName(), CString("tick"));
    editBoxDelayTimer->releaseBridged();
    editBoxDelayTimer = nullptr;
  }
  if (CError* err = startParagraphEdit(-1, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// ---------------------------------------------------------------- clipboard and caret

CError* CTextView::onCopy() {
  wrapper->selectAll(false);
  wrapper->copy();
  wrapper->collapseSelection(true);
  return nullptr;
}

CError* CTextView::onPaste() {
  wrapper->beginEdit(true, true);
  wrapper->deleteSelection(true);
  wrapper->paste();
  wrapper->resetCaret();
  if (CError* err = onTextChanged())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onCursorTimer() {
  wrapper->blinkCaret();
  return nullptr;
}

// ---------------------------------------------------------------- the virtual keyboard

CError* CTextView::onVirtualKeyboardPress(CAttrMap& data) {
  CString key;
  data.getText("key", key);
  if (key.isEmpty())
    return nullptr;
  CString capsPath;
  data.getText("caps-button", capsPath);
  CObject* capsButton = capsPath.isEmpty() ? nullptr : findObject(capsPath);
  const bool caps = capsButton != nullptr && capsButton->getAttrBool("is-active");
  int32_t code = 0;
  if (key == "OK") {
    code = int32_t(kCodeReturn);
  } else if (key == "Cancel") {
    code = int32_t(kCodeEscape);
  } else if (key == "Bkspace") {
    code = int32_t(kCodeBackspace);
  } else if (key == "Tab") {
    code = int32_t(kCodeTab);
  } else if (key == "CAPS") {
    if (capsButton != nullptr) {
      if (CError* err = capsButton->setAttrInt(CString("is-active"), caps ? 0 : 1, true))
        return ORV_ERROR(err, getFullName());
      return nullptr;
    }
    code = -1;
  } else {
    const uint32_t c = key.charAt(0);
    code = int32_t(!caps && c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  CAttrMap press;
  press.entry(CString("is-ctrl")).setInt(0);
  press.entry(CString("is-shift")).setInt(0);
  press.entry(CString("keycode")).setInt(code);
  if (CError* err = runEvent(CString("key-press"), press))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::openVirtualKeyboard() {
  isPendingVirtualKeyboard = false;
  CObject* window = findWindow();
  const CString last = window != nullptr ? window->getAttrString("last-virtual-keyboard") : CString();
  if (!last.isEmpty()) {
    if (CObject* open = findObject(last)) {
      if (CError* err = open->runEvent(CString("close-window")))
        return ORV_ERROR(err, getFullName());
    }
  }
  CAttrMap data;
  data.entry(CString("popup-tag")).setText(getAttrString("virtual-keyboard-tag"));
  data.entry(CString("is-popup-toggle-always-create")).setInt(1);
  data.entry(CString("window-alignment")).setText(CString("bottom-local-center"));
  if (CError* err = runEvent(CString("popup-toggle"), data))
    return ORV_ERROR(err, getFullName());
  if (window != nullptr) {
    if (CError* err = window->setAttrString(CString("last-virtual-keyboard"), getCurrentPopup(), true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

} // namespace orv
