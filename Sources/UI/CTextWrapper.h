#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Platform/CKeyInput.h"
#include "UI/CCaretPos.h"
#include "UI/CCharItem.h"
#include "UI/CLine.h"
#include "UI/CParagraph.h"
#include "UI/CUndoState.h"

namespace orv {

class CError;
class CFont;
class CFontObject;
class CStringArray;
class CView;

// The text engine of a text view: an ordered list of paragraphs written in
// a small mark-up, each wrapped into lines of positioned glyphs and images,
// and the geometry the view asks of them. As a list its paragraphs are rows
// (hovered, selected, active); as an editor it keeps a caret, a selection
// across paragraphs and an undo history, and turns key codes into edits. All lengths are pixels of the
// window's bitmap: font metrics and spacings are multiplied by the owner's
// display scale.
//
// Layout is lazy. A change marks what it spoils (one paragraph, the
// positions, or everything); every query runs updateLayout, which re-wraps
// only what is spoilt.
class CTextWrapper {
public:
  using CParagraph = orv::CParagraph;
  using CLine = orv::CLine;
  using CCharItem = orv::CCharItem;
  using CCaretPos = orv::CCaretPos;
  using CUndoState = orv::CUndoState;

  enum EAlign : int32_t { kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2, kAlignJustify = 3 };
  enum EVerticalAlign : int32_t { kVAlignCenter = 0, kVAlignTop = 1 };

  explicit CTextWrapper(CView* owner = nullptr) noexcept : owner(owner) {}
  ~CTextWrapper();
  CTextWrapper(const CTextWrapper&) = delete;
  CTextWrapper& operator=(const CTextWrapper&) = delete;

  // --- paragraphs
  // The index of the new last paragraph.
  int32_t addParagraph(const CString& text);
  // index from 0 to the paragraph count (the caller checks).
  void insertParagraph(int32_t index, const CString& text);
  // index of an existing paragraph (the caller checks).
  void removeParagraph(int32_t index);
  void clearParagraphs();
  // False when the index is outside the list or the text is the one stored.
  bool setParagraphText(int32_t index, const CString& text);
  // After updateLayout; an index outside the list gives an empty paragraph.
  const CParagraph& getParagraph(int32_t index);
  int32_t getParagraphCount();
  // The row shown with the active prefix; -1 for none.
  void setActiveParagraph(int32_t index);
  int32_t getActiveParagraph() const noexcept { return activeParagraph; }

  // --- attributes
  // Null: the error "Font object is empty." and nothing changes.
  [[nodiscard]] CError* setFontObject(const CFontObject* fontObject);
  void setAvailableWidth(double width);
  void setAvailableHeight(double height);
  void setTextWrapped(bool wrapped);
  void setLineHeightModifier(double modifier);
  void setParagraphSpacing(double spacing);
  void setTextAlignment(int32_t alignment);
  void setVerticalAlignment(int32_t alignment);
  void invalidateLayout() noexcept { rewrapAll = true; }

  // --- layout and queries
  void updateLayout();
  void getTextSize(double& width, double& height);
  // The line whose slot holds y; a one-line text has no upper limit above
  // it. The separator row only when allowSeparator.
  const CLine* getLineAtY(double y, bool allowSeparator);
  // The line index's slot with the greatest top not above y, else the
  // first; null without lines. Slots follow in top order (CMap::next).
  const CMap<double, CLine*>::CNode* findLineSlot(double y) const noexcept {
    const CMap<double, CLine*>::CNode* slot = findSlot(y);
    return slot != nullptr ? slot : lineIndex.first();
  }
  // Diagnostic lines, every number with two decimals.
  void dumpLayout(CStringArray& out);
  double getAscent() const noexcept { return ascent; }
  double getDescent() const noexcept { return descent; }
  double getFontHeight() const noexcept { return fontHeight; }
  // The spacing between paragraphs in pixels (the owner's scale applied).
  double getScaledParagraphSpacing() const noexcept { return paragraphSpacing * getScale(); }
  double getAvailableWidth() const noexcept { return availableWidth; }
  double getAvailableHeight() const noexcept { return availableHeight; }
  int32_t getTextAlignment() const noexcept { return textAlignment; }
  int32_t getVerticalAlignment() const noexcept { return verticalAlignment; }
  // The owner's display scale (1 without an owner).
  double getScale() const noexcept;

  static bool isSeparatorText(const CString& text) noexcept;
  // Equal within the rounding of either.
  static bool sameDouble(double a, double b) noexcept;

  // Fields the owner view sets directly.
  double marginLeft = 0.0;
  double marginRight = 0.0;
  double marginTop = 0.0;
  double marginBottom = 0.0;
  // Paragraph texts are cut to this many characters when above 0.
  int32_t maxParagraphLength = 0;
  CString activePrefix;
  bool allowNoParagraphs = false;
  bool password = false;

  // --- selection, caret and editing
  enum EKey : int32_t {
    kKeyEscape = int32_t(plat::CKeyInput::kEscape),
    kKeyDelete = int32_t(plat::CKeyInput::kDelete),
    kKeyBackspace = int32_t(plat::CKeyInput::kBackspace),
    kKeyTab = int32_t(plat::CKeyInput::kTab),
    kKeyReturn = int32_t(plat::CKeyInput::kReturn),
    kKeyHome = int32_t(plat::CKeyInput::kHome),
    kKeyEnd = int32_t(plat::CKeyInput::kEnd),
    kKeyPageUp = int32_t(plat::CKeyInput::kPageUp),
    kKeyPageDown = int32_t(plat::CKeyInput::kPageDown),
    kKeyLeft = int32_t(plat::CKeyInput::kLeft),
    kKeyRight = int32_t(plat::CKeyInput::kRight),
    kKeyUp = int32_t(plat::CKeyInput::kUp),
    kKeyDown = int32_t(plat::CKeyInput::kDown),
    kKeySelectAll = 0xE014,
    kKeyCut = 0xE015,
    kKeyCopy = 0xE016,
    kKeyPaste = 0xE017,
    kKeyUndo = 0xE018,
    kKeyRedo = 0xE019,
  };
  struct CRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
  };

  // Moves (paragraph, index) inside the text; the paragraphs' ends are one
  // step apart.
  void normalizePosition(int32_t& paragraph, int32_t& index);
  void orderRange(int32_t& p1, int32_t& i1, int32_t& p2, int32_t& i2);
  // The position nearest x on the line; no line: line top -1000.
  void setCaretFromX(double x, const CLine* line, CCaretPos& position, bool redraw, bool setPreferred);
  // The position of a text index; snapBack places an index inside a tag
  // before the item in front of it, else after the tag.
  void setCaretFromIndex(int32_t paragraph, int32_t index, CCaretPos& position, bool redraw, bool setPreferred,
                         bool snapBack);
  static const CLine* moveByLines(const CLine* line, int32_t n) noexcept;
  // The step to the next word boundary in direction +1 or -1.
  int32_t findWordBoundary(const CCaretPos& position, int32_t direction);

  // Rows of a list: false when nothing changed.
  bool setSelectedParagraph(int32_t index);
  void invalidateRow(int32_t index);
  void trackPointer(double x, double y, bool isDragging);
  void pressAt(double x, double y, bool selectAll);
  void releaseAt(double x, double y);
  bool isUnavailableAt(double y);

  void beginEdit(bool selectAll, bool keepOnFirstClick);
  void resetCaret();
  void blinkCaret();
  void collapseSelection(bool redraw);
  void extendSelection(const CCaretPos& position);
  void selectAll(bool placeCaret);
  void refreshCaret();
  void updateSelectionRects();
  void invalidateSelection();

  void insertChar(uint32_t code, bool advanceCaret);
  void insertText(const CString& text, bool advanceCaret);
  void deleteRange(int32_t p1, int32_t i1, int32_t p2, int32_t i2, int32_t& paragraph, int32_t& index);
  void deleteSelection(bool saveUndoState);
  void deleteAtCaret(const CCaretPos& position, int32_t n);
  void splitParagraph();
  // The key codes of the view's key presses; finished is set by Escape.
  void processKey(uint32_t code, bool isControl, bool isShift, bool& finished);

  void pushUndoState();
  void undo();
  // The state newer than the one the last undo restored; the first undo of
  // a series keeps the text it replaced for this. Any edit drops them.
  void redo();
  // Only these characters (1 to 0xDFFF) may be typed or pasted; empty: all.
  void setAcceptChars(const CString& text);
  void paste();
  void copy();

  const CCaretPos& getCaret() const noexcept { return caret; }
  const CCaretPos& getSelectionAnchor() const noexcept { return selectionAnchor; }
  const CCaretPos& getSelectionEnd() const noexcept { return selectionEnd; }
  const CRect& getSelectionRect(int32_t k) const noexcept { return selectionRects[k < 0 ? 0 : k > 2 ? 2 : k]; }
  // The caret's line (separator excluded), or null.
  const CLine* getCaretLine() { return getLineAtY(caret.lineTop, false); }
  int32_t getSelectedRow() const noexcept { return selectedRow; }
  int32_t getHoverRow() const noexcept { return hoverRow; }
  void setHoverRow(int32_t row) noexcept { hoverRow = row; }
  int32_t getUndoPosition() const noexcept { return undoPosition; }
  int32_t getUndoCount() const noexcept { return undoHistory.count(); }
  bool isCaretVisible() const noexcept { return caretVisible; }
  bool isCancelled() const noexcept { return cancelled; }
  bool isSelectAllOnFirstClick() const noexcept { return selectAllOnFirstClick; }

  bool hoverable = false;
  bool selectable = false;
  bool readOnly = false;

private:
  void storeText(CParagraph& p, int32_t index, const CString& text);
  void renumberLines(int32_t from) noexcept;
  // placeAlone: the lines may be placed without a position pass when they
  // keep their count and height.
  void buildLines(int32_t index, bool placeAlone = false);
  // Places re-wrapped paragraphs in the slots of their old lines; false
  // when a position pass is needed.
  bool placeRewrapped(double s);
  // The index entry with the greatest key not above y, or null.
  CMap<double, CLine*>::CNode* findSlot(double y) const noexcept;
  void positionPass(double s);
  double alignedX(double width, double s) const noexcept;
  void addDirty(int32_t index);

  CMap<double, CLine*> lineIndex;
  CView* owner;
  int32_t activeParagraph = -1;
  double availableHeight = 0.0;
  CParagraph emptyParagraph;
  const CFont* fonts[5] = {};
  bool positionsDirty = false;
  bool textWrapped = false;
  double layoutScale = 0.0;
  double lineHeightModifier = 0.0;
  double ascent = 0.0;
  double descent = 0.0;
  double fontHeight = 0.0;
  bool rewrapAll = false;
  double paragraphSpacing = 0.0;
  CPtrArray<CParagraph> paragraphs;
  int32_t textAlignment = kAlignCenter;
  int32_t verticalAlignment = kVAlignTop;
  double textHeight = 0.0;
  double textWidth = 0.0;
  CArray<int32_t, 16> dirtyParagraphs;
  // Paragraphs re-wrapped since the last pass: their line count and widest
  // line before.
  struct CRewrapped {
    int32_t index;
    int32_t lines;
    double width;
  };
  CArray<CRewrapped, 4> rewrapped;
  double availableWidth = 0.0;

  void redrawRect(const CRect& r);
  CRect caretRect(const CCaretPos& position);
  CRect rowRect(int32_t index);
  void redrawSelection();
  // The paragraph of a position's line; -1 without one.
  int32_t paragraphOf(const CCaretPos& position);
  const CLine* firstLine();
  const CLine* lastLine();
  void moveLines(const CLine* line, int32_t n);
  void extendOrCollapse(bool isShift);
  void restoreState(const CUndoState& state);
  void fillState(CUndoState& state);
  // An edit makes the states above the undo position unreachable.
  void dropRedo();
  bool accepts(uint32_t code) const;

  CCaretPos caret;
  bool caretVisible = false;
  bool skipNextBlink = false;
  CPtrArray<CUndoState> undoHistory;
  int32_t undoPosition = -1;
  int32_t hoverRow = -1;
  bool cancelled = false;
  CMap<int32_t, bool> acceptedChars;
  bool selectAllOnFirstClick = false;
  CRect selectionRects[3];
  int32_t selectedRow = -1;
  CCaretPos selectionAnchor;
  CCaretPos selectionEnd;
};

} // namespace orv
