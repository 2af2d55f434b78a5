#pragma once

#include <cstdint>

#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CTarget.h"
#include "UI/CGlobalSettings.h"
#include "Core/CPtrArray.h"
#include "UI/CTextLineDraw.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CDynListObject;
class CError;
class CImage;
class CImageLayer;
class CSpriteBlit;

// "ui:textview": paragraphs of rich text held by a text wrapper, as a label,
// a read-out edited in place, a selectable list or a popup menu. The view
// configures the wrapper from its attributes and takes its paragraphs from
// one of three places, chosen once in initChilds: its "title", a text
// source ("text-source": a dynamic list or a value list, followed at every
// "text-source-update"), or its "ui:textview-p" children.
//
// The size follows the text: the compact size is the text's (an editable
// unwrapped text 2 pixels wider for the caret), and with "max-text-height"
// the view grows with its text up to 8 units past the limit, beyond which
// it stops at the limit and scrolls.
//
// Sources: CTextView.cpp (object, attributes, text sources, layout),
// CTextViewEdit.cpp (editing, focus, keys, the edit box and the virtual
// keyboard), CTextViewMouse.cpp (mouse, selection by pointer, popup results,
// the remove button, the wheel).
class CTextView : public CView {
public:
  CTextView() noexcept = default;
  ~CTextView() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  void detach() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  // Focus and keys (CTextViewEdit.cpp): while focused the wrapper shows the
  // caret and takes the keys; the blur sends "editbox-text-changed".
  [[nodiscard]] CError* onBlur() override;
  [[nodiscard]] CError* onFocus(CAttrMap& data) override;
  [[nodiscard]] CError* onKeyPress(CAttrMap& data) override;
  // Caches the visible lines with their prepared sprites; always true.
  bool prepareDraw() override;
  // Rows, text, selection and caret, the remove button: only from the cache.
  void paint(const CPaintContext& context) override;

  // --- mouse (CTextViewMouse.cpp)
  [[nodiscard]] CError* onMouseEnter() override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* onMouseTopExit() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  // A double click on the remove button or where no usable row lies is
  // handled, and passed to the commands, as a single click.
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  // Removes the hovered row after a press on the remove button; else
  // selects the row and reports the choice (to "result-target", as
  // "popup-result" to the receiver its "result-target-redirect-attr"
  // names, or by opening the row's sub-list), and arms the delayed edit of
  // a re-clicked row.
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  // With "is-right-click-selects" first the left button's release.
  [[nodiscard]] CError* onMouseReleaseR(CAttrMap& data) override;
  // Ends any edit, then scrolls a scrollable view and hovers the row now
  // under the pointer.
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;
  // The remove button counts as hovered within 4 units of its rectangle
  // (x, y in view coordinates); a change redraws the hovered row.
  void updateRemoveButtonHover(double x, double y);

  // The wrapper's layout lines after the view's own.
  [[nodiscard]] virtual CError* dumpTree(CStringArray& lines);

  // --- class table, in its order
  [[nodiscard]] virtual CError* attrFontName(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsParagraphHoverable(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsParagraphSelectable(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsTextWrapped(CAttrValue& value);
  [[nodiscard]] virtual CError* attrLineHeightModifier(CAttrValue& value);
  [[nodiscard]] virtual CError* attrMaxTextHeight(CAttrValue& value);
  [[nodiscard]] virtual CError* attrParagraphHoverColor(CAttrValue& value);
  [[nodiscard]] virtual CError* attrParagraphSelectColor(CAttrValue& value);
  [[nodiscard]] virtual CError* attrParagraphSelectTextColor(CAttrValue& value);
  [[nodiscard]] virtual CError* attrParagraphSpacing(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextAlignment(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextAlignmentV(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextColor(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextColor1(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTextColor2(CAttrValue& value);
  [[nodiscard]] virtual CError* attrTitle(CAttrValue& value);
  [[nodiscard]] virtual CError* onAutoClick(CAttrMap& data);
  [[nodiscard]] virtual CError* onCopy();
  [[nodiscard]] virtual CError* onCursorTimer();
  [[nodiscard]] virtual CError* onEditBoxTextChanged(CAttrMap& data);
  [[nodiscard]] virtual CError* onEditBoxTimer();
  [[nodiscard]] virtual CError* onPaste();
  [[nodiscard]] virtual CError* onTextSourceUpdate();
  [[nodiscard]] virtual CError* onVirtualKeyboardPress(CAttrMap& data);

  // Sends "text-changed".
  [[nodiscard]] virtual CError* onTextChanged();
  [[nodiscard]] CError* updateContentSize() override;

  // --- operations
  [[nodiscard]] CError* refreshTextSource();
  // Keeps the selected paragraph inside the list (-1 for an empty one),
  // with "selected-paragraph-changed" first when sendEvent and it moves.
  [[nodiscard]] CError* clampSelectedParagraph(bool sendEvent);
  // The sub-list popup of a dynamic-list item; the view's open popup is
  // closed first.
  using CView::openPopup;
  [[nodiscard]] CError* openPopup(int32_t paragraph, bool& opened);
  [[nodiscard]] CError* updateScrollRatios();
  // Centres the scroll target paragraph; onlyBelowTop leaves a target at
  // the top where it is.
  [[nodiscard]] CError* scrollToParagraph(bool onlyBelowTop);
  // ".scroller-v.bar" of a scrollable view; else null.
  CView* getVerticalScroller() const;
  // Places the hover-row, selected-row, selection and caret layers.
  void updatePaintLayers();
  // Whole pixels by which a scrollable view's own text is moved up (left):
  // its "offset-y" ("offset-x") of the content, as its children are; 0 when
  // it does not scroll. Wrapper y = view y + getScrollPixelsY().
  double getScrollPixelsY() const noexcept;
  double getScrollPixelsX() const noexcept;
  // The remove button over the hovered row (none without a row or glyph);
  // requestImage also prepares its sprite.
  void updateRemoveButton(bool requestImage);
  // Centres the selected row at every content-size update for a second.
  void keepSelectionInView();

  // --- editing (CTextViewEdit.cpp)
  // An edit box over the paragraph (-1: the selected one) at the next layout
  // update; with ask, a set "editbox-can-rename-event" is run on its target
  // instead, which may call back with ask false.
  [[nodiscard]] CError* startParagraphEdit(int32_t paragraph, bool ask);
  // Replaces any edit box by the child "temp-editbox" over the pending
  // paragraph and gives its text view "readout" the key focus.
  [[nodiscard]] CError* showEditBox();
  // Releases the edit box (after the current event) without its text.
  void hideEditBox();
  // "change-key-focus" on the view's window (an empty name clears the focus).
  [[nodiscard]] CError* requestKeyFocus(const CString& name, bool isTab);
  // The next (or previous) usable view of the tab group, from the place of
  // the edit box's owner when this is an edit box's text view.
  [[nodiscard]] CError* moveTabFocus(bool backward);
  // The view's virtual keyboard as its popup; the window's last one closed.
  [[nodiscard]] CError* openVirtualKeyboard();
  // The edit box's full name, empty while none is shown.
  const CString& getEditBoxName() const noexcept { return editBoxName; }
  int32_t getEditParagraph() const noexcept { return editParagraph; }

  // The text's width and height in window pixels.
  virtual void getTextSize(double& width, double& height) const;
  CTextWrapper* getWrapper() const noexcept { return wrapper.get(); }
  double getMaxTextHeight() const noexcept { return maxTextHeight; }
  const CString& getTabGroupListPath() const noexcept { return tabGroupListPath; }
  const CStringArray& getItemTitles() const noexcept { return itemTitles; }
  int32_t getListId() const noexcept { return listId; }
  bool hasNoItems() const noexcept { return isNoItems; }
  bool isFocused() const noexcept { return focused; }

  static constexpr int32_t kHoverColor = 0;
  static constexpr int32_t kSelectColor = 1;
  static constexpr int32_t kSelectTextColor = 2;
  static constexpr int32_t kTextColor = 3;
  static constexpr int32_t kTextColor1 = 4;
  static constexpr int32_t kTextColor2 = 5;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  [[nodiscard]] CError* setColorEntry(int32_t index, const CAttrValue& value, bool redraw);
  // A title cut before the last separator character.
  CString cutAtSeparator(const CString& title) const;
  // The link that resolves, or null.
  CDynListObject* findDynList();

  int32_t contentLayer = 0;
  COwnedPtr<CTextWrapper> wrapper;
  int32_t caretLayer = -1;
  double disabledParagraphOpacity = 0.0;
  bool sendSameResult = false;
  bool updateWhenFocused = false;
  CColor* hoverColor = nullptr;
  CColor* selectColor = nullptr;
  CColor* selectTextColor = nullptr;
  const CSpriteBlit* removeButtonSprite = nullptr;
  int32_t removeButtonX = 0;
  int32_t removeButtonY = 0;
  // 0: not shown.
  int32_t removeButtonWidth = 0;
  int32_t removeButtonHeight = 0;
  CTarget<CDynListObject*> dynListTarget;
  const CImageLayer* dynListArrow = nullptr;
  int32_t listId = -1;
  int32_t dynListParentId = 0;
  int32_t dynListParentItem = 0;
  CString editBoxName;
  int32_t pendingEditParagraph = -1;
  CObject* editBoxDelayTimer = nullptr;
  int32_t editParagraph = -1;
  double pendingHoverX = 0.0;
  double pendingHoverY = 0.0;
  CString fontName;
  CTarget<CGlobalSettings*> globalSettings;
  bool textLayersUsed = false;
  int32_t hoverRowLayer = -1;
  bool isAcceptEnter = false;
  bool isEditBoxOnClick = false;
  bool isClickEditSuppressed = false;
  bool isEditBoxOnDblClick = false;
  bool isEditBoxOnSingleClick = false;
  bool focused = false;
  bool isMouseDownInside = false;
  bool isNoItems = false;
  bool isRemoveButtonHovered = false;
  bool isRemoveButtonPressed = false;
  bool isSelectAllOnFocus = false;
  bool isTextWrapped = false;
  bool isVirtualKeyboardAllowed = false;
  double lastContentHeight = 0.0;
  int32_t maxParagraphLength = 0;
  double maxTextHeight = 0.0;
  bool isPendingEditBox = false;
  bool isPendingVirtualKeyboard = false;
  CString textAtFocus;
  const CImage* removeGlyph = nullptr;
  int32_t scrollTargetParagraph = -1;
  double scrollDeadline = 0.0;
  const CTextWrapper::CRect* selectionRects = nullptr;
  int32_t selectedRowLayer = -1;
  int32_t selectionLayers[3] = {-1, -1, -1};
  CString separatorChar;
  CString tabGroupListPath;
  CTarget<CValueList*> valueListTarget;
  CStringArray itemTitles;
  CString title;
  // Released first at destruction.
  CPtrArray<CTextLineDraw> lineDraws;
  // getScrollPixelsX/Y at the last prepareDraw, for paint.
  double drawScrollX = 0.0;
  double drawScrollY = 0.0;

private:
  // Mouse (CTextViewMouse.cpp): the hover row inside the paragraphs, or -1.
  int32_t hoverRowInList();
  // The release after a press on the remove button.
  [[nodiscard]] CError* removeHoveredParagraph(double x, double y);
  // "popup-result" of row index to the receiver named by the target's
  // redirect attribute.
  [[nodiscard]] CError* sendPopupResult(CObject* target, const CString& redirectAttr, int32_t index);
  // Stops and destroys the delayed-edit timer.
  void dropEditBoxDelayTimer();

  // The colour of a table entry the view names itself; null for none, an
  // unnamed entry, no palette or the palette's placeholder.
  CColor* ownColor(int32_t index);
  // Differ by more than the rounding of either.
  static bool differs(double a, double b) noexcept;
  [[nodiscard]] CError* followTextHeight();
  [[nodiscard]] CError* joinTabGroup();
  [[nodiscard]] CError* findRemoveGlyph();
  // The view's window ("window" of the window owner); null for none.
  CObject* findWindow() const;
  // The edit box and then the virtual keyboard asked for since the last update.
  [[nodiscard]] CError* runDeferredEdits();
  bool showsVirtualKeyboard();
  // Changes only the paragraphs whose text differs, removes the surplus
  // from the end and appends the missing ones.
  void syncParagraphs(const CStringArray& titles);
};

} // namespace orv
