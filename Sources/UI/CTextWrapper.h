#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "UI/CCharItem.h"
#include "UI/CLine.h"
#include "UI/CParagraph.h"

namespace orv {

class CError;
class CFont;
class CFontObject;
class CStringArray;
class CView;

// The text engine of a text view: an ordered list of paragraphs written in
// a small mark-up, each wrapped into lines of positioned glyphs and images,
// and the geometry the view asks of them. All lengths are pixels of the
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
  // Diagnostic lines, every number with two decimals.
  void dumpLayout(CStringArray& out);
  double getAscent() const noexcept { return ascent; }
  double getDescent() const noexcept { return descent; }
  double getFontHeight() const noexcept { return fontHeight; }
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

private:
  void storeText(CParagraph& p, int32_t index, const CString& text);
  void renumberLines(int32_t from) noexcept;
  void buildLines(int32_t index);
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
  double availableWidth = 0.0;
};

} // namespace orv
