// The wrapper's caret, selection, rows, editing, undo and clipboard.

#include "UI/CTextWrapper.h"

#include <algorithm>
#include <cmath>

#include "Core/CStringArray.h"
#include "Core/CSystem.h"
#include "UI/CView.h"

namespace orv {

namespace {

constexpr uint32_t kLastCharCode = 0xDFFF;

CString charText(uint32_t code) {
  CString s;
  s.setLength(1, false);
  s.setCharAt(0, code);
  return s;
}

bool samePosition(const CCaretPos& a, const CCaretPos& b) noexcept {
  return CTextWrapper::sameDouble(a.lineTop, b.lineTop) && CTextWrapper::sameDouble(a.x, b.x) &&
         a.textIndex == b.textIndex;
}

} // namespace

// --- rectangles

void CTextWrapper::redrawRect(const CRect& r) {
  if (owner != nullptr && r.width > 0.0 && r.height > 0.0)
    owner->invalidateRect(r.x, r.y, r.width, r.height);
}

CTextWrapper::CRect CTextWrapper::caretRect(const CCaretPos& position) {
  const CLine* line = getLineAtY(position.lineTop, false);
  if (line == nullptr)
    return CRect{};
  return CRect{position.x, line->top, 2.0, line->height};
}

CTextWrapper::CRect CTextWrapper::rowRect(int32_t index) {
  const CParagraph& p = getParagraph(index);
  return CRect{-4.0, p.startY, availableWidth + 8.0, p.height + 1.0};
}

void CTextWrapper::redrawSelection() {
  for (const CRect& r : selectionRects)
    redrawRect(r);
}

void CTextWrapper::invalidateRow(int32_t index) { redrawRect(rowRect(index)); }

void CTextWrapper::invalidateSelection() { redrawSelection(); }

// --- positions

int32_t CTextWrapper::paragraphOf(const CCaretPos& position) {
  const CLine* line = getLineAtY(position.lineTop, false);
  return line != nullptr ? line->paragraphIndex : -1;
}

void CTextWrapper::normalizePosition(int32_t& paragraph, int32_t& index) {
  const int32_t count = getParagraphCount();
  if (count == 0) {
    paragraph = 0;
    index = 0;
    return;
  }
  paragraph = std::clamp(paragraph, 0, count - 1);
  for (;;) {
    const int32_t length = getParagraph(paragraph).displayText.length();
    if (index < 0) {
      if (paragraph == 0) {
        index = 0;
        return;
      }
      --paragraph;
      index += getParagraph(paragraph).displayText.length() + 1;
    } else if (index > length) {
      if (paragraph == count - 1) {
        index = length;
        return;
      }
      index -= length + 1;
      ++paragraph;
    } else {
      return;
    }
  }
}

void CTextWrapper::orderRange(int32_t& p1, int32_t& i1, int32_t& p2, int32_t& i2) {
  normalizePosition(p1, i1);
  normalizePosition(p2, i2);
  if (p2 < p1 || (p2 == p1 && i2 < i1)) {
    std::swap(p1, p2);
    std::swap(i1, i2);
  }
}

void CTextWrapper::setCaretFromX(double x, const CLine* line, CCaretPos& position, bool redraw, bool setPreferred) {
  if (redraw)
    redrawRect(caretRect(position));
  if (line == nullptr) {
    position.lineTop = -1000.0;
    return;
  }
  double cx = line->x;
  int32_t index = line->startIndex;
  const int32_t n = line->items.count();
  bool stopped = false;
  for (int32_t j = 0; j < n && !stopped; ++j) {
    const CCharItem& item = line->items[j];
    if (x < cx + item.advance * 0.5) {
      index = item.textIndex;
      stopped = true;
      break;
    }
    cx += item.advance;
    if (x < cx) {
      index = j + 1 < n ? line->items[j + 1].textIndex : item.textIndex + 1;
      stopped = true;
      break;
    }
    if (item.space)
      cx += line->justifySpace;
  }
  if (!stopped && n > 0)
    index = line->items[n - 1].textIndex + 1;
  position.lineTop = line->top;
  position.textIndex = index;
  position.x = std::max(cx, 0.0);
  if (setPreferred)
    position.preferredX = position.x;
  if (redraw)
    redrawRect(caretRect(position));
}

void CTextWrapper::setCaretFromIndex(int32_t paragraph, int32_t index, CCaretPos& position, bool redraw,
                                     bool setPreferred, bool snapBack) {
  if (redraw)
    redrawRect(caretRect(position));
  normalizePosition(paragraph, index);
  const CParagraph& p = getParagraph(paragraph);
  const CLine* last = nullptr;
  double cx = 0.0;
  bool stopped = false;
  for (const CLine* line : p.lines) {
    if (line->startIndex > index)
      break;
    last = line;
    cx = line->x;
    const int32_t n = line->items.count();
    for (int32_t k = 0; k < n; ++k) {
      const CCharItem& item = line->items[k];
      const bool stop = snapBack ? (k == n - 1 || line->items[k + 1].textIndex > index) : item.textIndex >= index;
      if (stop) {
        index = item.textIndex;
        stopped = true;
        break;
      }
      cx += item.advance;
      if (item.space)
        cx += line->justifySpace;
    }
    if (stopped)
      break;
  }
  position.lineTop = last != nullptr ? last->top : -1000.0;
  position.textIndex = index;
  position.x = cx;
  if (setPreferred)
    position.preferredX = cx;
  if (redraw)
    redrawRect(caretRect(position));
}

const CLine* CTextWrapper::moveByLines(const CLine* line, int32_t n) noexcept {
  for (; line != nullptr && n > 0 && line->next != nullptr; --n)
    line = line->next;
  for (; line != nullptr && n < 0 && line->previous != nullptr; ++n)
    line = line->previous;
  return line;
}

int32_t CTextWrapper::findWordBoundary(const CCaretPos& position, int32_t direction) {
  const int32_t d = direction < 0 ? -1 : 1;
  int32_t paragraph = std::max(paragraphOf(position), 0);
  int32_t index = d > 0 ? position.textIndex : position.textIndex - 1;
  int32_t n = 0;
  for (;;) {
    index += d;
    normalizePosition(paragraph, index);
    n += d;
    const CString& text = getParagraph(paragraph).displayText;
    if (d < 0 && index < 1)
      return n - 1;
    if (d > 0 && index >= text.length() - 1)
      return n + 1;
    if (text.charAt(index) == 32)
      return n;
  }
}

const CLine* CTextWrapper::firstLine() {
  updateLayout();
  for (const CParagraph* p : paragraphs)
    if (!p->lines.isEmpty())
      return p->lines[0];
  return nullptr;
}

const CLine* CTextWrapper::lastLine() {
  updateLayout();
  for (int32_t i = paragraphs.count() - 1; i >= 0; --i)
    if (!paragraphs[i]->lines.isEmpty())
      return paragraphs[i]->lines.last();
  return nullptr;
}

// --- rows and the pointer

bool CTextWrapper::setSelectedParagraph(int32_t index) {
  int32_t target = index;
  if (getParagraph(index).unavailable)
    target = getParagraph(selectedRow).unavailable ? -1 : selectedRow;
  if (!selectable || target == selectedRow)
    return false;
  invalidateRow(selectedRow);
  selectedRow = target;
  invalidateRow(selectedRow);
  return true;
}

void CTextWrapper::trackPointer(double x, double y, bool isDragging) {
  const CLine* line = x < 0.0 || x > availableWidth ? nullptr : getLineAtY(y, false);
  if (hoverable) {
    int32_t row = line != nullptr ? line->paragraphIndex : -1;
    if (row >= 0 && getParagraph(row).unavailable)
      row = -1;
    if (row != hoverRow) {
      invalidateRow(hoverRow);
      hoverRow = row;
      invalidateRow(hoverRow);
    }
  }
  if (isDragging && !selectAllOnFirstClick) {
    CCaretPos position = caret;
    setCaretFromX(x, getLineAtY(y, false), position, false, false);
    if (getLineAtY(position.lineTop, false) != nullptr && line != nullptr)
      extendSelection(position);
  }
}

void CTextWrapper::pressAt(double x, double y, bool selectAllText) {
  const CLine* line = getLineAtY(y, false);
  if (line == nullptr || getParagraph(line->paragraphIndex).unavailable)
    return;
  if (!readOnly) {
    if (!selectAllText) {
      setCaretFromX(x, line, caret, true, true);
      collapseSelection(true);
    } else {
      selectAll(true);
    }
  }
  if (selectAllOnFirstClick)
    selectAll(true);
}

void CTextWrapper::releaseAt(double x, double y) {
  (void)x;
  const CLine* line = getLineAtY(y, false);
  if (line == nullptr || getParagraph(line->paragraphIndex).unavailable)
    return;
  if (!isSeparatorText(getParagraph(line->paragraphIndex).displayText))
    setSelectedParagraph(line->paragraphIndex);
  if (selectAllOnFirstClick) {
    selectAllOnFirstClick = false;
    selectAll(true);
  }
}

bool CTextWrapper::isUnavailableAt(double y) {
  const CLine* line = getLineAtY(y, false);
  return line == nullptr || getParagraph(line->paragraphIndex).unavailable;
}

// --- caret and selection

void CTextWrapper::collapseSelection(bool redraw) {
  if (redraw)
    redrawSelection();
  selectionAnchor = selectionEnd = caret;
  updateSelectionRects();
  redrawSelection();
}

void CTextWrapper::extendSelection(const CCaretPos& position) {
  redrawSelection();
  selectionEnd = position;
  updateSelectionRects();
  redrawSelection();
}

void CTextWrapper::updateSelectionRects() {
  for (CRect& r : selectionRects)
    r = CRect{};
  const CLine* la = getLineAtY(selectionAnchor.lineTop, false);
  const CLine* le = getLineAtY(selectionEnd.lineTop, false);
  if (readOnly || la == nullptr || le == nullptr || samePosition(selectionAnchor, selectionEnd))
    return;
  const CCaretPos* first = &selectionAnchor;
  const CCaretPos* second = &selectionEnd;
  if (le->paragraphIndex < la->paragraphIndex ||
      (le->paragraphIndex == la->paragraphIndex && selectionEnd.textIndex < selectionAnchor.textIndex)) {
    std::swap(first, second);
    std::swap(la, le);
  }
  CRect& r0 = selectionRects[0];
  r0.x = first->x;
  r0.y = la->top;
  if (la != le) {
    r0.width = availableWidth - first->x;
    r0.height = la->height;
    selectionRects[2] = CRect{0.0, le->top, second->x + 1.0, le->height};
    const double middle = le->top - (la->top + la->height);
    if (middle >= 0.0)
      selectionRects[1] = CRect{0.0, la->top + la->height, availableWidth, middle};
  } else {
    r0.width = second->x - first->x + 1.0;
    r0.height = la->height;
  }
}

void CTextWrapper::selectAll(bool placeCaret) {
  if (placeCaret) {
    CCaretPos position = caret;
    const CLine* line = getLineAtY(0.0, false);
    setCaretFromX(9999.0, line, position, false, false);
    if (line == nullptr)
      position.x = 0.0;
    position.preferredX = position.x;
    if (!samePosition(position, caret)) {
      redrawRect(caretRect(caret));
      caret = position;
      redrawRect(caretRect(caret));
      collapseSelection(true);
    }
  }
  redrawSelection();
  const int32_t last = std::max(getParagraphCount() - 1, 0);
  setCaretFromIndex(0, 0, selectionAnchor, false, false, false);
  setCaretFromIndex(last, getParagraph(last).displayText.length(), selectionEnd, false, false, false);
  updateSelectionRects();
  redrawSelection();
}

void CTextWrapper::beginEdit(bool selectAllText, bool keepOnFirstClick) {
  caretVisible = true;
  skipNextBlink = true;
  cancelled = false;
  redrawRect(caretRect(caret));
  if (selectAllText && !readOnly) {
    selectAllOnFirstClick = keepOnFirstClick;
    selectAll(true);
  }
}

void CTextWrapper::resetCaret() {
  caretVisible = false;
  skipNextBlink = false;
  redrawRect(caretRect(caret));
  caret = CCaretPos{};
  collapseSelection(true);
}

void CTextWrapper::blinkCaret() {
  if (skipNextBlink) {
    skipNextBlink = false;
    return;
  }
  caretVisible = !caretVisible;
  redrawRect(caretRect(caret));
}

void CTextWrapper::refreshCaret() {
  const CLine* line = getLineAtY(caret.lineTop, false);
  if (line != nullptr)
    setCaretFromIndex(line->paragraphIndex, caret.textIndex, caret, true, true, false);
}

// --- editing

void CTextWrapper::insertChar(uint32_t code, bool advanceCaret) {
  const CLine* line = getCaretLine();
  if (line == nullptr)
    return;
  const int32_t i = line->paragraphIndex;
  const CString& text = getParagraph(i).displayText;
  if (maxParagraphLength > 0 && text.length() >= maxParagraphLength)
    return;
  const int32_t c = std::clamp(caret.textIndex, 0, text.length());
  dropRedo();
  const CString changed = text.mid(0, c) + charText(code) + text.mid(c);
  invalidateRow(i);
  setParagraphText(i, changed);
  invalidateRow(i);
  setCaretFromIndex(i, advanceCaret ? c + 1 : c, caret, true, true, false);
}

void CTextWrapper::insertText(const CString& insert, bool advanceCaret) {
  const CLine* line = getCaretLine();
  if (line == nullptr)
    return;
  const int32_t i = line->paragraphIndex;
  const CString& text = getParagraph(i).displayText;
  const int32_t room = (maxParagraphLength > 0 ? maxParagraphLength : 999999999) - text.length();
  if (room <= 0)
    return;
  const int32_t n = std::min(room, insert.length());
  const int32_t c = std::clamp(caret.textIndex, 0, text.length());
  dropRedo();
  const CString changed = text.mid(0, c) + insert.mid(0, n) + text.mid(c);
  invalidateRow(i);
  setParagraphText(i, changed);
  invalidateRow(i);
  setCaretFromIndex(i, advanceCaret ? c + n : c, caret, true, true, false);
}

void CTextWrapper::deleteRange(int32_t p1, int32_t i1, int32_t p2, int32_t i2, int32_t& paragraph,
                               int32_t& index) {
  orderRange(p1, i1, p2, i2);
  paragraph = p1;
  index = i1;
  if (p1 >= getParagraphCount())
    return;
  dropRedo();
  const CString changed = getParagraph(p1).displayText.mid(0, i1) + getParagraph(p2).displayText.mid(i2);
  redrawRect(caretRect(caret));
  invalidateRow(p1);
  for (int32_t k = p2; k > p1; --k) {
    invalidateRow(k);
    removeParagraph(k);
  }
  setParagraphText(p1, changed);
  invalidateRow(p1);
}

void CTextWrapper::deleteSelection(bool saveUndoState) {
  if (saveUndoState)
    pushUndoState();
  redrawSelection();
  const int32_t pa = paragraphOf(selectionAnchor);
  const int32_t pe = paragraphOf(selectionEnd);
  if (pa >= 0 && pe >= 0 && (pa != pe || selectionAnchor.textIndex != selectionEnd.textIndex)) {
    int32_t p = 0, i = 0;
    deleteRange(pa, selectionAnchor.textIndex, pe, selectionEnd.textIndex, p, i);
    setCaretFromIndex(p, i, caret, true, true, false);
  }
  selectionAnchor = selectionEnd = caret;
  updateSelectionRects();
  redrawSelection();
}

void CTextWrapper::deleteAtCaret(const CCaretPos& position, int32_t n) {
  if (n == 0)
    return;
  const int32_t i = paragraphOf(position);
  if (i < 0)
    return;
  const int32_t c = position.textIndex;
  int32_t p = 0, k = 0;
  deleteRange(i, c, i, c + n, p, k);
  setCaretFromIndex(p, k, caret, true, true, false);
  collapseSelection(true);
}

void CTextWrapper::splitParagraph() {
  const CLine* line = getCaretLine();
  if (line == nullptr)
    return;
  const int32_t i = line->paragraphIndex;
  const CString text = getParagraph(i).displayText;
  const int32_t c = std::clamp(caret.textIndex, 0, text.length());
  dropRedo();
  invalidateRow(i);
  insertParagraph(i, CString());
  setParagraphText(i, text.mid(0, c));
  setParagraphText(i + 1, text.mid(c));
  invalidateRow(i);
  invalidateRow(i + 1);
  setCaretFromIndex(i + 1, 0, caret, true, true, false);
}

bool CTextWrapper::accepts(uint32_t code) const {
  if (code < 1 || code > kLastCharCode)
    return false;
  return acceptedChars.isEmpty() || acceptedChars.find(int32_t(code)) != nullptr;
}

void CTextWrapper::setAcceptChars(const CString& text) {
  acceptedChars.clear();
  for (int32_t i = 0; i < text.length(); ++i) {
    const uint32_t c = text.charAt(i);
    if (c >= 1 && c <= kLastCharCode)
      acceptedChars[int32_t(c)] = true;
  }
}

void CTextWrapper::moveLines(const CLine* line, int32_t n) {
  if (n < 0 && line->previous == nullptr)
    setCaretFromX(0.0, line, caret, true, true);
  else if (n > 0 && line->next == nullptr)
    setCaretFromX(availableWidth, line, caret, true, true);
  else
    setCaretFromX(caret.preferredX, moveByLines(line, n), caret, true, false);
}

void CTextWrapper::extendOrCollapse(bool isShift) {
  if (isShift)
    extendSelection(caret);
  else
    collapseSelection(true);
}

void CTextWrapper::processKey(uint32_t code, bool isControl, bool isShift, bool& finished) {
  caretVisible = true;
  skipNextBlink = true;
  finished = false;
  if (code < 1 || readOnly)
    return;
  if (code <= kLastCharCode && !accepts(code))
    return;
  const CLine* line = getCaretLine();
  if (line == nullptr)
    return;
  if (code == kKeyUndo) {
    undo();
    return;
  }
  if (code == kKeyRedo) {
    redo();
    return;
  }
  if (samePosition(selectionAnchor, selectionEnd))
    collapseSelection(true);
  if (code <= kLastCharCode) {
    if (code == 32)
      pushUndoState();
    deleteSelection(false);
    insertChar(code, true);
    collapseSelection(true);
    return;
  }
  const bool hasSelection = !samePosition(selectionAnchor, selectionEnd);
  switch (code) {
  case kKeyEscape:
    cancelled = true;
    finished = true;
    collapseSelection(true);
    break;
  case kKeyDelete:
  case kKeyBackspace: {
    const int32_t d = code == kKeyDelete ? 1 : -1;
    pushUndoState();
    if (!hasSelection)
      deleteAtCaret(caret, isControl ? findWordBoundary(caret, d) : d);
    else
      deleteSelection(false);
    break;
  }
  case kKeyTab:
    deleteSelection(true);
    insertText(CString("    "), true);
    collapseSelection(true);
    break;
  case kKeyReturn:
    deleteSelection(true);
    if (isControl)
      insertChar(10, true);
    else
      splitParagraph();
    collapseSelection(true);
    break;
  case kKeyHome:
    setCaretFromX(0.0, isControl ? firstLine() : line, caret, true, true);
    extendOrCollapse(isShift);
    break;
  case kKeyEnd:
    setCaretFromX(availableWidth, isControl ? lastLine() : line, caret, true, true);
    extendOrCollapse(isShift);
    break;
  case kKeyPageUp:
  case kKeyPageDown:
  case kKeyUp:
  case kKeyDown: {
    const int32_t n = code == kKeyPageUp ? -10 : code == kKeyPageDown ? 10 : code == kKeyUp ? -1 : 1;
    moveLines(line, n);
    extendOrCollapse(isShift);
    break;
  }
  case kKeyLeft:
  case kKeyRight: {
    const int32_t d = code == kKeyLeft ? -1 : 1;
    const int32_t step = isControl ? findWordBoundary(caret, d) : d;
    setCaretFromIndex(line->paragraphIndex, caret.textIndex + step, caret, true, true, step < 0);
    caretVisible = true;
    extendOrCollapse(isShift);
    break;
  }
  case kKeySelectAll:
    selectAll(true);
    break;
  case kKeyCut:
    copy();
    deleteSelection(true);
    break;
  case kKeyCopy:
    copy();
    break;
  case kKeyPaste:
    deleteSelection(true);
    paste();
    if (owner != nullptr)
      owner->invalidate();
    break;
  default:
    break;
  }
}

// --- undo

void CTextWrapper::fillState(CUndoState& state) {
  int32_t lines = -1;
  if (const CLine* line = getCaretLine()) {
    lines = 0;
    for (const CLine* l = line->previous; l != nullptr; l = l->previous)
      ++lines;
  }
  updateLayout();
  state.caret = caret;
  state.lineNumber = lines;
  state.texts.clear();
  for (const CParagraph* p : paragraphs)
    state.texts.add(p->displayText);
}

void CTextWrapper::pushUndoState() {
  ++undoPosition;
  undoHistory.setCount(undoPosition + 1);
  fillState(*undoHistory[undoPosition]);
}

void CTextWrapper::dropRedo() {
  if (undoHistory.count() > undoPosition + 1)
    undoHistory.setCount(undoPosition + 1);
}

void CTextWrapper::restoreState(const CUndoState& state) {
  clearParagraphs();
  for (const CString* text : state.texts)
    addParagraph(*text);
  updateLayout();
  caret = state.caret;
  const CLine* line = state.lineNumber >= 0 ? firstLine() : nullptr;
  for (int32_t k = 0; line != nullptr && k < state.lineNumber; ++k)
    line = line->next;
  caret.lineTop = line != nullptr ? line->top : -1000.0;
  selectionAnchor = selectionEnd = caret;
  updateSelectionRects();
  redrawSelection();
  if (owner != nullptr)
    owner->invalidate();
}

void CTextWrapper::undo() {
  if (undoPosition < 0 || undoPosition >= undoHistory.count())
    return;
  // The first undo of a series keeps the present text for redo.
  if (undoPosition == undoHistory.count() - 1)
    fillState(*undoHistory.addNew());
  // The history may change under a restore's edits; keep a copy.
  const CUndoState state = *undoHistory[undoPosition];
  --undoPosition;
  restoreState(state);
}

void CTextWrapper::redo() {
  if (undoPosition + 2 >= undoHistory.count())
    return;
  const CUndoState state = *undoHistory[undoPosition + 2];
  ++undoPosition;
  restoreState(state);
}

// --- clipboard

void CTextWrapper::paste() {
  CString text;
  CSystem::getClipboardText(text);
  if (!acceptedChars.isEmpty()) {
    CString kept;
    for (int32_t i = 0; i < text.length(); ++i)
      if (accepts(text.charAt(i)))
        kept += charText(text.charAt(i));
    text = kept;
  }
  CStringArray parts;
  text.split(parts, 10, true, true);
  for (int32_t k = 0; k < parts.count(); ++k) {
    CString part;
    const CString& raw = *parts[k];
    for (int32_t i = 0; i < raw.length(); ++i)
      if (raw.charAt(i) != 13)
        part += charText(raw.charAt(i));
    part.replaceAll("[BR]", "\n");
    insertText(part, true);
    if (k + 1 < parts.count())
      splitParagraph();
  }
  collapseSelection(true);
}

void CTextWrapper::copy() {
  int32_t p1 = paragraphOf(selectionAnchor);
  int32_t p2 = paragraphOf(selectionEnd);
  if (p1 < 0 || p2 < 0 || (p1 == p2 && selectionAnchor.textIndex == selectionEnd.textIndex))
    return;
  int32_t i1 = selectionAnchor.textIndex;
  int32_t i2 = selectionEnd.textIndex;
  orderRange(p1, i1, p2, i2);
  CString out;
  if (p1 == p2) {
    out = getParagraph(p1).displayText.mid(i1, i2 - i1);
  } else {
    for (int32_t p = p1; p <= p2; ++p) {
      const CString& text = getParagraph(p).displayText;
      const int32_t from = p == p1 ? i1 : 0;
      const int32_t to = p == p2 ? i2 : text.length();
      CString part = text.mid(from, to - from);
      part.replaceAll("\n", "[BR]");
      if (p > p1)
        out += "\r\n";
      out += part;
    }
  }
  CSystem::setClipboardText(out);
}

} // namespace orv
