#include "UI/CTextView.h"

#include <algorithm>
#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Other/CImage.h"
#include "UI/AttrReaders.h"
#include "UI/CDynListObject.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {

CTextView::~CTextView() = default;

bool CTextView::differs(double a, double b) noexcept {
  return std::fabs(a - b) > (std::fabs(a) + std::fabs(b)) * 2.2204461e-16;
}

// --- initialisation

CError* CTextView::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  disabledParagraphOpacity = getAttrDouble("disabled-paragraph-opacity");
  separatorChar = getAttrString("separator-char");
  contentLayer = 1;
  isAcceptEnter = getAttrBool("is-accept-enter");
  isEditBoxOnDblClick = getAttrBool("is-editbox-on-dblclick");
  isEditBoxOnSingleClick = !isEditBoxOnDblClick && getAttrBool("is-editbox-on-singleclick");
  isEditBoxOnClick = !isEditBoxOnDblClick && getAttrBool("is-editbox-on-click");
  isSelectAllOnFocus = getAttrBool("is-select-all-on-focus");
  isVirtualKeyboardAllowed = getAttrBool("is-virtual-keyboard-allowed");
  sendSameResult = getAttrBool("do-send-same-result");
  updateWhenFocused = getAttrBool("do-update-when-focused");
  maxParagraphLength = getAttrInt("max-paragraph-length");
  if (CError* err = joinTabGroup())
    return ORV_ERROR(err, getFullName());

  caretLayer = addPaintLayer();
  hoverRowLayer = addPaintLayer();
  selectedRowLayer = addPaintLayer();
  for (int32_t& layer : selectionLayers)
    layer = addPaintLayer();

  wrapper = makeOwned<CTextWrapper>(this);
  wrapper->password = getAttrBool("is-password");
  wrapper->readOnly = getAttrBool("is-read-only");
  wrapper->setAcceptChars(getAttrString("accept-chars"));
  wrapper->activePrefix = getAttrString("active-paragraph-prefix");
  wrapper->allowNoParagraphs = getAttrBool("allow-no-paragraphs");
  isTextWrapped = getAttrBool("is-text-wrapped");
  wrapper->setTextWrapped(isTextWrapped);
  wrapper->maxParagraphLength = maxParagraphLength;
  selectionRects = &wrapper->getSelectionRect(0);

  globalSettings.init(this, CString("ui.global-settings"), CString(), nullptr, CString());
  globalSettings.isRequired = true;

  if (getAttrBool("is-paragraph-removable")) {
    if (CError* err = findRemoveGlyph())
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CTextView::joinTabGroup() {
  CString group(getAttrString("tab-group"));
  if (group.isEmpty())
    return nullptr;
  group.replaceAll(".", "--");
  group.replaceAll("#", "--");
  tabGroupListPath = CString(".tab-group-value-list-", group);
  CView* owner = getWindowOwner();
  if (owner == nullptr)
    return nullptr;
  auto* list = dynamic_cast<CValueList*>(owner->findObject(tabGroupListPath));
  if (list == nullptr) {
    CObject* made = nullptr;
    if (CError* err = owner->createChild(made, getAttrString("value-list-manual-tag"), tabGroupListPath.mid(1),
                                         false, nullptr, nullptr))
      return ORV_ERROR(err);
    list = dynamic_cast<CValueList*>(made);
    if (list == nullptr)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CTextView_init_FailTabGroupValueList Unable to create tab group value list");
  }
  CStringArray names(list->values);
  names.add(getFullName());
  if (CError* err = list->setValues(names))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CTextView::findRemoveGlyph() {
  CImageSetObject* set = nullptr;
  if (CError* err = findObjectByAttr(set, CString("remove-paragraph-image-set"), false))
    return ORV_ERROR(err);
  if (set == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTextView_init_BadRemoveParagraphImageSet Image set not found");
  const int32_t index = set->set.names.find(getAttrString("remove-paragraph-glyph"));
  removeGlyph = set->set.image(index);
  if (removeGlyph == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTextView_init_BadRemoveGlyph Glyph not found");
  return nullptr;
}

CError* CTextView::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  for (int32_t k = kTextColor; k <= kTextColor2; ++k) {
    static const char* const kNames[] = {"text-color", "text-color1", "text-color2"};
    setColorSlotName(k, getAttrString(kNames[k - kTextColor]));
  }
  if (getAttrString("title").isEmpty()) {
    wrapper->clearParagraphs();
    dynListTarget.init(this, CString(), CString(), nullptr, CString("text-source"));
    if (CDynListObject* list = dynListTarget.get()) {
      (void)list;
      dynListParentId = getAttrInt("dynamic-list-parent-id");
      dynListParentItem = getAttrInt("dynamic-list-parent-item");
      dynListTarget.listenEvent(CString("dynamic-list-updated"), CString("text-source-update"));
      if (CImage* arrow = CImageSetObject::findImage(CString("is.button"), CString("DynListArrow"), false))
        dynListArrow = arrow->layer(0);
      if (CError* err = refreshTextSource())
        return ORV_ERROR(err, getFullName());
    } else {
      dynListTarget.reset();
      valueListTarget.init(this, CString(), CString(), nullptr, CString("text-source"));
      valueListTarget.isRequired = getAttrBool("is-text-source-forced");
      valueListTarget.listenEvent(CString("values-changed"), CString("text-source-update"));
      if (valueListTarget.get() != nullptr) {
        if (CError* err = refreshTextSource())
          return ORV_ERROR(err, getFullName());
      } else {
        CStringArray texts;
        CValueList::collectParagraphs(this, texts);
        for (int32_t i = 0; i < texts.count(); ++i)
          wrapper->addParagraph(*texts[i]);
        if (CError* err = updateContentSize())
          return ORV_ERROR(err, getFullName());
      }
    }
  }
  const int32_t maxItems = getAttrInt("max-item-count");
  if (maxItems > 0) {
    wrapper->updateLayout();
    const double line = wrapper->getAscent() + wrapper->getDescent();
    const double spacing = wrapper->getScaledParagraphSpacing();
    const double limit = ((maxItems + 1) * line + maxItems * spacing) / getDisplayScale();
    if (CError* err = setAttrDouble(CString("max-text-height"), limit, true))
      return ORV_ERROR(err, getFullName());
  }
  wrapper->setSelectedParagraph(getAttrInt("selected-paragraph"));
  keepSelectionInView();
  return nullptr;
}

void CTextView::keepSelectionInView() {
  scrollTargetParagraph = wrapper != nullptr ? wrapper->getSelectedRow() : -1;
  scrollDeadline = getCurrentTime() + 1.0;
  if (!area.isQueuedMeasure)
    queueMeasure();
}

// --- text sources

CDynListObject* CTextView::findDynList() {
  return dynListTarget.getOwner() != nullptr ? dynListTarget.get() : nullptr;
}

CString CTextView::cutAtSeparator(const CString& text) const {
  if (separatorChar.isEmpty())
    return text;
  const int32_t at = text.findLast(separatorChar);
  return at >= 0 ? text.mid(0, at) : text;
}

void CTextView::syncParagraphs(const CStringArray& titles) {
  // One layout for the count before and one after the removals (the wrapper
  // keeps one empty paragraph unless it may have none); the texts then
  // change without layouts, an equal text left as it is.
  for (int32_t n = wrapper->getParagraphCount(); n > titles.count(); --n)
    wrapper->removeParagraph(n - 1);
  const int32_t kept = wrapper->getParagraphCount();
  for (int32_t j = 0; j < titles.count(); ++j) {
    if (j < kept)
      wrapper->setParagraphText(j, *titles[j]);
    else
      wrapper->addParagraph(*titles[j]);
  }
}

CError* CTextView::refreshTextSource() {
  isNoItems = false;
  CStringArray titles;
  int32_t activeIndex = -1;
  if (CDynListObject* list = findDynList()) {
    listId = list->getChildListId(dynListParentId, dynListParentItem);
    itemTitles.clear();
    list->produceList(listId, itemTitles);
    for (int32_t i = 0; i < itemTitles.count(); ++i) {
      CString t = cutAtSeparator(*itemTitles[i]);
      if (list->isItemDisabled(listId, i))
        CValueList::setTitleAvailability(t, CString(t), false);
      titles.add(t);
    }
    // The item standing for the current choice, not the parent list's row.
    activeIndex = list->getActiveItemIndex(listId);
  } else if (CValueList* values = valueListTarget.getOwner() != nullptr ? valueListTarget.get() : nullptr) {
    itemTitles = values->values;
    const int32_t single = getAttrInt("text-source-single-value");
    if (single >= 0)
      titles.add(single < itemTitles.count() ? cutAtSeparator(*itemTitles[single]) : CString());
    else
      for (int32_t i = 0; i < itemTitles.count(); ++i)
        titles.add(cutAtSeparator(*itemTitles[i]));
  }
  if (!titles.isEmpty()) {
    if (CError* err = setAttrInt(CString("is-disabled"), 0, true))
      return ORV_ERROR(err, getFullName());
  } else {
    if (CError* err = setAttrInt(CString("is-disabled"), 1, true))
      return ORV_ERROR(err, getFullName());
    isNoItems = true;
  }
  if (isNoItems) {
    // Cleared and refilled at once: the wrapper gets no stand-in paragraph.
    wrapper->clearParagraphs();
    wrapper->addParagraph(getAttrString("no-items-title"));
  } else {
    syncParagraphs(titles);
  }
  if (activeIndex >= 0)
    wrapper->setActiveParagraph(activeIndex);
  if (CError* err = updateContentSize())
    return ORV_ERROR(err, getFullName());
  updatePaintLayers();
  invalidate();
  if (CError* err = sendEvent(CString("text-source-updated"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::onTextSourceUpdate() {
  if (CError* err = refreshTextSource())
    return ORV_ERROR(err);
  return nullptr;
}

// --- attributes

CError* CTextView::setColorEntry(int32_t index, const CAttrValue& value, bool redraw) {
  CAttrValue copy(value);
  CString name;
  copy.getText(name);
  setColorSlotName(index, name);
  if (redraw)
    invalidate();
  return nullptr;
}

CError* CTextView::attrParagraphHoverColor(CAttrValue& value) { return setColorEntry(kHoverColor, value, true); }
CError* CTextView::attrParagraphSelectColor(CAttrValue& value) { return setColorEntry(kSelectColor, value, true); }
CError* CTextView::attrParagraphSelectTextColor(CAttrValue& value) {
  return setColorEntry(kSelectTextColor, value, true);
}
CError* CTextView::attrTextColor(CAttrValue& value) { return setColorEntry(kTextColor, value, true); }
CError* CTextView::attrTextColor1(CAttrValue& value) { return setColorEntry(kTextColor1, value, true); }
CError* CTextView::attrTextColor2(CAttrValue& value) { return setColorEntry(kTextColor2, value, true); }

CError* CTextView::attrIsParagraphHoverable(CAttrValue& value) {
  if (wrapper != nullptr)
    wrapper->hoverable = readAttrBool(value);
  return nullptr;
}

CError* CTextView::attrIsParagraphSelectable(CAttrValue& value) {
  if (wrapper != nullptr)
    wrapper->selectable = readAttrBool(value);
  return nullptr;
}

CError* CTextView::attrIsTextWrapped(CAttrValue& value) {
  const bool wrapped = readAttrBool(value);
  if (wrapped != isTextWrapped) {
    isTextWrapped = wrapped;
    if (wrapper != nullptr)
      wrapper->setTextWrapped(wrapped);
  }
  return nullptr;
}

CError* CTextView::attrLineHeightModifier(CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v))
    v = 0.0;
  if (wrapper != nullptr)
    wrapper->setLineHeightModifier(v);
  return nullptr;
}

CError* CTextView::attrParagraphSpacing(CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v))
    v = 0.0;
  if (wrapper != nullptr)
    wrapper->setParagraphSpacing(v);
  return nullptr;
}

namespace {

CString attrText(CAttrValue& value) {
  CString text;
  value.getText(text);
  return text;
}

} // namespace

CError* CTextView::attrTextAlignment(CAttrValue& value) {
  const CString text(attrText(value));
  const int32_t alignment = text == "left"      ? CTextWrapper::kAlignLeft
                            : text == "right"   ? CTextWrapper::kAlignRight
                            : text == "justify" ? CTextWrapper::kAlignJustify
                                                : CTextWrapper::kAlignCenter;
  if (wrapper != nullptr && wrapper->getTextAlignment() != alignment) {
    wrapper->setTextAlignment(alignment);
    invalidate();
  }
  return nullptr;
}

CError* CTextView::attrTextAlignmentV(CAttrValue& value) {
  const int32_t alignment = attrText(value) == "top" ? CTextWrapper::kVAlignTop : CTextWrapper::kVAlignCenter;
  if (wrapper != nullptr && wrapper->getVerticalAlignment() != alignment) {
    wrapper->setVerticalAlignment(alignment);
    invalidate();
  }
  return nullptr;
}

CError* CTextView::attrMaxTextHeight(CAttrValue& value) {
  double v = 0.0;
  if (!value.isEmpty()) {
    if (CError* err = readAttrFinite(value, v, "max-text-height", getFullName()))
      return err;
  }
  maxTextHeight = v;
  lastContentHeight = 0.0;
  queueChanged();
  return nullptr;
}

CError* CTextView::attrFontName(CAttrValue& value) {
  const CString name(attrText(value));
  if (name.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTextView_attrFontName_FontNameEmpty Attribute 'font-name' is empty");
  if (name == fontName)
    return nullptr;
  fontName = name;
  auto* font = dynamic_cast<CFontObject*>(findObject(name));
  if (font == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTextView_attrFontName_NoFont Font '%1' not found.", name);
  if (wrapper == nullptr)
    return nullptr;
  if (CError* err = wrapper->setFontObject(font))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateContentSize())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::attrTitle(CAttrValue& value) {
  if (wrapper == nullptr || (focused && !updateWhenFocused))
    return nullptr;
  const CString text(attrText(value));
  if (text == wrapper->getParagraph(0).displayText && wrapper->getParagraphCount() <= 1)
    return nullptr;
  title = text;
  wrapper->clearParagraphs();
  wrapper->addParagraph(text);
  if (CError* err = updateContentSize())
    return ORV_ERROR(err, getFullName());
  invalidate();
  if (focused)
    wrapper->selectAll(true);
  if (CError* err = sendEvent(CString("title-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- list operations

CError* CTextView::clampSelectedParagraph(bool send) {
  const int32_t s = wrapper->getSelectedRow();
  wrapper->updateLayout();
  const int32_t n = wrapper->getParagraphCount();
  const int32_t c = n == 0 ? -1 : s < 0 ? 0 : std::min(s, n - 1);
  if (c == s && !wrapper->getParagraph(c).unavailable)
    return nullptr;
  if (send) {
    if (CError* err = sendEvent(CString("selected-paragraph-changed"), false))
      return ORV_ERROR(err, getFullName());
  }
  wrapper->setSelectedParagraph(c);
  return nullptr;
}

CError* CTextView::onAutoClick(CAttrMap& data) {
  const int32_t before = wrapper->getSelectedRow();
  wrapper->releaseAt(readEventReal(data, "x", 0.0) + getScrollPixelsX(),
                     readEventReal(data, "y", 0.0) + getScrollPixelsY());
  const int32_t now = wrapper->getSelectedRow();
  if (now == before)
    return nullptr;
  bool opened = false;
  if (CError* err = openPopup(now, opened))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::openPopup(int32_t paragraph, bool& opened) {
  opened = false;
  CDynListObject* list = findDynList();
  if (list == nullptr)
    return nullptr;
  if (CError* err = runEvent(CString("popup-toggle")))
    return ORV_ERROR(err, getFullName());
  if (list->getChildListId(listId, wrapper->getSelectedRow()) == -1)
    return nullptr;
  opened = true;
  CAttrMap data;
  data[CString("popup-tag")].setText(CString("ui:window-app-popup-list"));
  data[CString("is-local-popup")].setInt(1);
  data[CString("is-popup-window")].setInt(0);
  data[CString("is-same-width")].setInt(0);
  data[CString("original-opener")].setText(CString("{original-opener}"));
  data[CString("popup-dynamic-list-parent-id")].setInt(listId);
  data[CString("popup-dynamic-list-parent-item")].setInt(paragraph);
  data[CString("popup-inner-border")].setText(CString("LR6"));
  data[CString("popup-result-target-redirect-attr")].setText(CString("original-opener"));
  data[CString("popup-text-alignment")].setText(CString("left"));
  data[CString("shift-x")].setInt(-5);
  data[CString("shift-y")].setReal(wrapper->getParagraph(paragraph).startY / getDisplayScale());
  data[CString("window-alignment")].setText(CString("right"));
  if (CError* err = runEvent(CString("popup-toggle"), data))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::dumpTree(CStringArray& lines) {
  if (wrapper != nullptr)
    wrapper->dumpLayout(lines);
  return nullptr;
}

// --- layout

void CTextView::getTextSize(double& width, double& height) const {
  width = 0.0;
  height = 0.0;
  if (wrapper != nullptr)
    wrapper->getTextSize(width, height);
}

CError* CTextView::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  const CViewBorder& inner = area.innerBorder;
  if (wrapper != nullptr &&
      (differs(wrapper->marginLeft, inner.left) || differs(wrapper->marginRight, inner.right) ||
       differs(wrapper->marginTop, inner.top) || differs(wrapper->marginBottom, inner.bottom))) {
    wrapper->marginLeft = inner.left;
    wrapper->marginRight = inner.right;
    wrapper->marginTop = inner.top;
    wrapper->marginBottom = inner.bottom;
    wrapper->invalidateLayout();
  }
  if (CError* err = followTextHeight())
    return ORV_ERROR(err, getFullName());
  if (wrapper != nullptr) {
    const CViewRect& r = area.getRect();
    if (differs(r.width, wrapper->getAvailableWidth())) {
      wrapper->setAvailableWidth(r.width);
      if (!area.isQueuedMeasure)
        queueMeasure();
    }
    if (differs(r.height, wrapper->getAvailableHeight())) {
      wrapper->setAvailableHeight(r.height);
      if (!area.isQueuedMeasure)
        queueMeasure();
    }
  }
  updatePaintLayers();
  // Text scrolled since it was drawn: every line moved.
  if (getScrollPixelsX() != drawScrollX || getScrollPixelsY() != drawScrollY)
    invalidate();
  if (CError* err = runDeferredEdits())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::followTextHeight() {
  if (!(maxTextHeight > 1.0))
    return nullptr;
  double w = 0.0, h = 0.0;
  getTextSize(w, h);
  if (!differs(h, lastContentHeight))
    return nullptr;
  lastContentHeight = h;
  const double units = h / getDisplayScale();
  // Up to 8 units past the limit the text keeps its full height.
  const double height = maxTextHeight + 8.0 > units ? units + 0.3 : maxTextHeight;
  if (CError* err = setAttrDouble(CString("height"), height, true))
    return err;
  if (!area.isQueuedMeasure)
    queueMeasure();
  return nullptr;
}

CError* CTextView::updateContentSize() {
  double w = 0.0, h = 0.0;
  getTextSize(w, h);
  const double scale = getDisplayScale();
  if (!isTextWrapped) {
    if (wrapper != nullptr && !wrapper->readOnly)
      w += 2.0;
    if (CError* err = setAttrDouble(CString("compact-width"), w / scale, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = setAttrDouble(CString("compact-height"), std::ceil(h) / scale, true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateScrollRatios())
    return ORV_ERROR(err, getFullName());
  if (wrapper != nullptr)
    wrapper->refreshCaret();
  if (getCurrentTime() < scrollDeadline) {
    if (CError* err = scrollToParagraph(true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

namespace {

double ratioOf(double visible, double content) noexcept {
  double r = content > 1.0 ? visible / content : 1.0;
  r = std::clamp(r, 0.0, 1.0);
  return r > 0.99 ? 1.0 : r;
}

} // namespace

CError* CTextView::updateScrollRatios() {
  const CViewRect& visible = area.getVisible();
  if (!getAttrBool("is-scrollable") || visible.height < 1.0)
    return nullptr;
  double w = 0.0, h = 0.0;
  getTextSize(w, h);
  const CViewBorder& inner = area.innerBorder;
  const double contentWidth = CAttrValue::roundToInt(inner.left + inner.right + w);
  const double contentHeight = CAttrValue::roundToInt(inner.top + inner.bottom + h);
  const double rx = ratioOf(visible.width, contentWidth);
  if (getAttrDouble("offset-x") > 1.0 - rx) {
    if (CError* err = setAttrDouble(CString("offset-x"), 1.0 - rx, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = setAttrDouble(CString("ratio-x"), rx, true))
    return ORV_ERROR(err, getFullName());
  const double ry = ratioOf(visible.height, contentHeight);
  if (getAttrDouble("offset-y") > 1.0 - ry) {
    if (CError* err = setAttrDouble(CString("offset-y"), 1.0 - ry, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = setAttrDouble(CString("ratio-y"), ry, true))
    return ORV_ERROR(err, getFullName());
  if (CView* scroller = getVerticalScroller()) {
    const double modifier = getAttrDouble("line-height-modifier");
    const double lineHeight = 2.0 * CAttrValue::roundToInt(modifier * 0.5 * getDisplayScale()) +
                              std::ceil(wrapper != nullptr ? wrapper->getAscent() + wrapper->getDescent() : 0.0);
    if (CError* err = scroller->setAttrDouble(CString("scroll-step-size"), lineHeight / visible.height, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = fireUpdateScroller())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CTextView::scrollToParagraph(bool onlyBelowTop) {
  if (scrollTargetParagraph == -1 || area.getRect().height < 1.0 || wrapper == nullptr)
    return nullptr;
  const int32_t count = wrapper->getParagraphCount();
  const bool scrollable = getAttrBool("is-scrollable");
  const double ratio = scrollable ? area.ratioY : 1.0;
  if (scrollTargetParagraph >= 0 && scrollTargetParagraph < count) {
    const double top = wrapper->getParagraph(scrollTargetParagraph).startY;
    double bottom = top;
    if (scrollTargetParagraph + 1 < count) {
      const double next = wrapper->getParagraph(scrollTargetParagraph + 1).startY;
      if (next >= 1.0)
        bottom = next;
    }
    if (onlyBelowTop && top <= 1.0)
      return nullptr;
    double w = 0.0, h = 0.0;
    getTextSize(w, h);
    double offset = h > 0.0 ? ((top + bottom) * 0.5 - area.getVisible().height * 0.5) / h : 0.0;
    offset = std::clamp(offset, 0.0, std::max(0.0, 1.0 - ratio));
    if (CError* err = setAttrDouble(CString("offset-y"), offset, true))
      return ORV_ERROR(err, getFullName());
  } else if (scrollTargetParagraph >= count) {
    if (CError* err = setAttrDouble(CString("offset-y"), 1.0 - ratio, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = fireUpdateScroller())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CView* CTextView::getVerticalScroller() const {
  if (!getAttrBool("is-scrollable"))
    return nullptr;
  return dynamic_cast<CView*>(findObject(CString(".scroller-v.bar")));
}

void CTextView::detach() {
  if (!tabGroupListPath.isEmpty()) {
    CView* owner = getWindowOwner();
    auto* list = owner != nullptr ? dynamic_cast<CValueList*>(owner->findObject(tabGroupListPath)) : nullptr;
    if (list != nullptr) {
      CStringArray names(list->values);
      const int32_t at = names.indexOf(getFullName());
      if (at >= 0) {
        names.removeAt(at);
        logAndRelease(list->setValues(names));
      }
    }
  }
  CView::detach();
}

// --- class table

CObject* CTextView::create() {
  return new CTextView();
}

void CTextView::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "font-name", CTextView, attrFontName);
  ORV_BIND_ATTR(info, "is-paragraph-hoverable", CTextView, attrIsParagraphHoverable);
  ORV_BIND_ATTR(info, "is-paragraph-selectable", CTextView, attrIsParagraphSelectable);
  ORV_BIND_ATTR(info, "is-text-wrapped", CTextView, attrIsTextWrapped);
  ORV_BIND_ATTR(info, "line-height-modifier", CTextView, attrLineHeightModifier);
  ORV_BIND_ATTR(info, "max-text-height", CTextView, attrMaxTextHeight);
  ORV_BIND_ATTR(info, "paragraph-hover-color", CTextView, attrParagraphHoverColor);
  ORV_BIND_ATTR(info, "paragraph-select-color", CTextView, attrParagraphSelectColor);
  ORV_BIND_ATTR(info, "paragraph-select-text-color", CTextView, attrParagraphSelectTextColor);
  ORV_BIND_ATTR(info, "paragraph-spacing", CTextView, attrParagraphSpacing);
  ORV_BIND_ATTR(info, "text-alignment", CTextView, attrTextAlignment);
  ORV_BIND_ATTR(info, "text-alignment-v", CTextView, attrTextAlignmentV);
  ORV_BIND_ATTR(info, "text-color", CTextView, attrTextColor);
  ORV_BIND_ATTR(info, "text-color1", CTextView, attrTextColor1);
  ORV_BIND_ATTR(info, "text-color2", CTextView, attrTextColor2);
  ORV_BIND_ATTR(info, "title", CTextView, attrTitle);
  ORV_BIND_EVENT_DATA(info, "auto-click", CTextView, onAutoClick);
  ORV_BIND_EVENT(info, "copy", CTextView, onCopy);
  ORV_BIND_EVENT(info, "cursor-timer", CTextView, onCursorTimer);
  ORV_BIND_EVENT_DATA(info, "editbox-text-changed", CTextView, onEditBoxTextChanged);
  ORV_BIND_EVENT(info, "editbox-timer", CTextView, onEditBoxTimer);
  ORV_BIND_EVENT(info, "paste", CTextView, onPaste);
  ORV_BIND_EVENT(info, "text-source-update", CTextView, onTextSourceUpdate);
  ORV_BIND_EVENT_DATA(info, "virtual-keyboard-press", CTextView, onVirtualKeyboardPress);
}

} // namespace orv
