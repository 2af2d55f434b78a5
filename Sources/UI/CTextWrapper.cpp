#include "UI/CTextWrapper.h"

#include <cmath>

#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Other/CFont.h"
#include "UI/CMarkupScanner.h"
#include "UI/CValueList.h"
#include "UI/CView.h"
#include "UI/Resources/CFontObject.h"

namespace orv {

namespace {

// Two decimals: the value times 100 rounded half away from zero.
CString fixed2(double v) {
  const double scaled = std::round(v * 100.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18)
    return CString("nan");
  return CString::formatFixed(int64_t(scaled), 2);
}

} // namespace

CTextWrapper::~CTextWrapper() = default;

bool CTextWrapper::sameDouble(double a, double b) noexcept {
  return std::fabs(a - b) <= (std::fabs(a) + std::fabs(b)) * 2.2204461e-16;
}

bool CTextWrapper::isSeparatorText(const CString& text) noexcept {
  return text == CMarkupScanner::kSeparator;
}

double CTextWrapper::getScale() const noexcept {
  const double s = owner != nullptr ? owner->getDisplayScale() : 1.0;
  return s > 0.0 && std::isfinite(s) ? s : 1.0;
}

// --- paragraphs

void CTextWrapper::storeText(CParagraph& p, int32_t index, const CString& text) {
  p.unavailable = false;
  p.sourceText = text;
  p.displayText = text;
  if (CValueList::isMarkedUnavailable(text)) {
    p.unavailable = true;
    p.displayText = text.mid(CValueList::kUnavailableLength);
  }
  if (maxParagraphLength > 0 && p.displayText.length() > maxParagraphLength)
    p.displayText = p.displayText.mid(0, maxParagraphLength);
  dirtyParagraphs.add(index);
}

void CTextWrapper::renumberLines(int32_t from) noexcept {
  for (int32_t i = from; i < paragraphs.count(); ++i)
    for (CLine* line : paragraphs[i]->lines)
      line->paragraphIndex = i;
}

int32_t CTextWrapper::addParagraph(const CString& text) {
  CParagraph* p = paragraphs.addNew();
  const int32_t index = paragraphs.count() - 1;
  storeText(*p, index, text);
  return index;
}

void CTextWrapper::insertParagraph(int32_t index, const CString& text) {
  if (index < 0 || index > paragraphs.count())
    return;
  CParagraph* p = paragraphs.insertNew(index);
  storeText(*p, index, text);
  // Later rows moved up: their pending re-wraps follow them.
  for (int32_t k = 0; k + 1 < dirtyParagraphs.count(); ++k)
    if (dirtyParagraphs[k] >= index)
      ++dirtyParagraphs[k];
  renumberLines(index + 1);
  positionsDirty = true;
}

void CTextWrapper::removeParagraph(int32_t index) {
  if (index < 0 || index >= paragraphs.count())
    return;
  paragraphs.removeAt(index);
  for (int32_t k = 0; k < dirtyParagraphs.count();) {
    if (dirtyParagraphs[k] == index) {
      dirtyParagraphs.removeAt(k);
      continue;
    }
    if (dirtyParagraphs[k] > index)
      --dirtyParagraphs[k];
    ++k;
  }
  renumberLines(index);
  positionsDirty = true;
}

void CTextWrapper::clearParagraphs() {
  paragraphs.clear();
  dirtyParagraphs.clear();
  positionsDirty = true;
  rewrapAll = true;
}

bool CTextWrapper::setParagraphText(int32_t index, const CString& text) {
  if (index < 0 || index >= paragraphs.count() || paragraphs[index]->sourceText == text)
    return false;
  storeText(*paragraphs[index], index, text);
  return true;
}

const CParagraph& CTextWrapper::getParagraph(int32_t index) {
  updateLayout();
  return index >= 0 && index < paragraphs.count() ? *paragraphs[index] : emptyParagraph;
}

int32_t CTextWrapper::getParagraphCount() {
  updateLayout();
  return paragraphs.count();
}

void CTextWrapper::addDirty(int32_t index) {
  if (dirtyParagraphs.indexOf(index) < 0)
    dirtyParagraphs.add(index);
}

void CTextWrapper::setActiveParagraph(int32_t index) {
  if (index == activeParagraph)
    return;
  addDirty(activeParagraph);
  activeParagraph = index;
  addDirty(index);
  if (owner != nullptr)
    owner->queueAreaChanged();
}

// --- attributes

CError* CTextWrapper::setFontObject(const CFontObject* fontObject) {
  if (fontObject == nullptr)
    return CError::add(nullptr, "Sources/UI/CTextWrapper", __LINE__, emptyString,
                       CString("@orvstr_CTextWrapper_setFontObject_NoFontObject Font object is empty."));
  static const int32_t kStyles[5] = {CFontObject::kBold, CFontObject::kBoldItalic, CFontObject::kItalic,
                                     CFontObject::kRegular, CFontObject::kSuperscript};
  for (int32_t i = 0; i < 5; ++i) {
    const CFont* f = fontObject->getStyle(kStyles[i]);
    if (f == nullptr)
      f = fontObject->getStyle(CFontObject::kRegular);
    if (f != fonts[i]) {
      fonts[i] = f;
      rewrapAll = true;
    }
  }
  return nullptr;
}

void CTextWrapper::setAvailableWidth(double width) {
  if (!sameDouble(width, availableWidth)) {
    availableWidth = width;
    rewrapAll = true;
  }
}

void CTextWrapper::setAvailableHeight(double height) {
  if (!sameDouble(height, availableHeight)) {
    availableHeight = height;
    if (verticalAlignment == kVAlignCenter)
      rewrapAll = true;
  }
}

void CTextWrapper::setTextWrapped(bool wrapped) {
  if (wrapped != textWrapped) {
    textWrapped = wrapped;
    rewrapAll = true;
  }
}

void CTextWrapper::setLineHeightModifier(double modifier) {
  if (!sameDouble(modifier, lineHeightModifier)) {
    lineHeightModifier = modifier;
    positionsDirty = true;
  }
}

void CTextWrapper::setParagraphSpacing(double spacing) {
  if (!sameDouble(spacing, paragraphSpacing)) {
    paragraphSpacing = spacing;
    positionsDirty = true;
  }
}

void CTextWrapper::setTextAlignment(int32_t alignment) {
  if (alignment != textAlignment) {
    textAlignment = alignment;
    rewrapAll = true;
  }
}

void CTextWrapper::setVerticalAlignment(int32_t alignment) {
  if (alignment != verticalAlignment) {
    verticalAlignment = alignment;
    rewrapAll = true;
  }
}

// --- layout

void CTextWrapper::updateLayout() {
  while (paragraphs.isEmpty() && !allowNoParagraphs)
    addParagraph(CString());
  const double s = getScale();
  const bool scaleChanged = !sameDouble(s, layoutScale);
  const CFont* regular = fonts[CMarkupScanner::kRegular];
  if ((rewrapAll || scaleChanged) && regular != nullptr) {
    rewrapAll = false;
    ascent = regular->ascent * s * 0.9998;
    descent = regular->descent * s;
    fontHeight = regular->height * s;
    for (int32_t i = 0; i < paragraphs.count(); ++i)
      buildLines(i);
  } else {
    for (int32_t i : dirtyParagraphs)
      buildLines(i, !positionsDirty && !scaleChanged);
  }
  dirtyParagraphs.clear();
  if (!positionsDirty && !scaleChanged && !rewrapped.isEmpty() && !placeRewrapped(s))
    positionsDirty = true;
  rewrapped.clear();
  if (positionsDirty || scaleChanged)
    positionPass(s);
}

bool CTextWrapper::placeRewrapped(double s) {
  // Only with the index of a top-aligned pass: its keys are the slot tops.
  if (verticalAlignment == kVAlignCenter || !sameDouble(s, layoutScale))
    return false;
  const double modifier = 2.0 * std::round(lineHeightModifier * 0.5 * s);
  for (const CRewrapped& r : rewrapped) {
    if (r.index < 0 || r.index >= paragraphs.count())
      return false;
    CParagraph& p = *paragraphs[r.index];
    if (p.lines.count() != r.lines)
      return false;
    double height = 0.0, width = 0.0;
    for (const CLine* line : p.lines) {
      height += std::ceil(modifier + line->naturalHeight);
      width = std::fmax(width, line->width);
    }
    // Another height moves every later line; a narrower widest line may
    // narrow the text.
    if (height != p.height || (width < textWidth && r.width >= textWidth))
      return false;
    if (p.lines.isEmpty())
      continue;
    CLine* before = nullptr;
    for (int32_t i = r.index - 1; i >= 0 && before == nullptr; --i)
      if (!paragraphs[i]->lines.isEmpty())
        before = paragraphs[i]->lines.last();
    CLine* after = nullptr;
    for (int32_t i = r.index + 1; i < paragraphs.count() && after == nullptr; ++i)
      if (!paragraphs[i]->lines.isEmpty())
        after = paragraphs[i]->lines[0];
    double y = p.startY + (r.index > 0 ? paragraphSpacing * s : 0.0);
    auto* node = findSlot(y);
    if (node == nullptr || node->key != y)
      return false;
    CLine* previous = before;
    for (CLine* line : p.lines) {
      if (node == nullptr)
        return false;
      line->previous = previous;
      if (previous != nullptr)
        previous->next = line;
      const double g = modifier + line->naturalHeight;
      line->height = std::ceil(g);
      line->top = y + (std::ceil(g) - g) * 0.5;
      node->key = y;
      node->value = line;
      node = CMap<double, CLine*>::next(node);
      y += line->height;
      previous = line;
    }
    previous->next = after;
    if (after != nullptr)
      after->previous = previous;
    textWidth = std::fmax(textWidth, width);
  }
  return true;
}

CMap<double, CLine*>::CNode* CTextWrapper::findSlot(double y) const noexcept {
  CMap<double, CLine*>::CNode* best = nullptr;
  auto* node = lineIndex.root();
  while (node != nullptr) {
    if (node->key <= y) {
      best = node;
      node = static_cast<CMap<double, CLine*>::CNode*>(node->right);
    } else {
      node = static_cast<CMap<double, CLine*>::CNode*>(node->left);
    }
  }
  return best;
}

double CTextWrapper::alignedX(double width, double s) const noexcept {
  switch (textAlignment) {
  case kAlignLeft:
  case kAlignJustify:
    return marginLeft;
  case kAlignRight:
    return availableWidth - width - 2.0 * s - marginRight;
  default:
    return (availableWidth - width) * 0.5;
  }
}

void CTextWrapper::buildLines(int32_t index, bool placeAlone) {
  if (index < 0 || index >= paragraphs.count())
    return;
  CParagraph& p = *paragraphs[index];
  if (placeAlone) {
    double width = 0.0;
    for (const CLine* line : p.lines)
      width = std::fmax(width, line->width);
    rewrapped.add(CRewrapped{index, p.lines.count(), width});
  } else {
    positionsDirty = true;
  }
  p.imageColorNames.clear();
  p.lines.clear();
  const double s = getScale();
  const double breakWidth = availableWidth - marginLeft - marginRight;
  if (textWrapped && breakWidth < 1.0)
    return;

  CString text;
  if (password) {
    text.setLength(p.displayText.length(), false);
    for (int32_t i = 0; i < text.length(); ++i)
      text.setCharAt(i, '*');
  } else {
    text = p.displayText;
  }
  if (index == activeParagraph && !activePrefix.isEmpty())
    text = activePrefix + text;

  if (text.isEmpty()) {
    CLine* line = p.lines.addNew();
    line->naturalHeight = ascent + descent;
    line->paragraphIndex = index;
    line->x = alignedX(0.0, s);
    return;
  }

  CMarkupScanner::CMetrics metrics;
  metrics.scale = s;
  metrics.ascent = ascent;
  metrics.descent = descent;
  metrics.height = fontHeight;
  metrics.base = std::round(lineHeightModifier * 0.5 * s);
  CMarkupScanner scanner(text, fonts, metrics, &p.imageColorNames);
  const bool separator = isSeparatorText(text);

  struct CSnapshot {
    int32_t pos = -1;
    double x = 0.0;
    double naturalHeight = 0.0;
    double contentOffset = 0.0;
    CMarkupScanner::CStyle style;
    int32_t colorNames = 0;
  };
  CArray<CCharItem, 16> items;
  double x = 0.0;
  double naturalHeight = separator ? 0.0 : ascent + descent;
  double contentOffset = 0.0;
  int32_t startIndex = 0;
  int32_t spaces = 0;
  bool hasRule = false;
  CSnapshot snap;

  auto finish = [&](bool wrapped) {
    CLine* line = p.lines.addNew();
    for (const CCharItem& item : items)
      line->items.add(item);
    line->naturalHeight = naturalHeight;
    line->contentOffset = contentOffset;
    line->startIndex = startIndex;
    line->paragraphIndex = index;
    const double lastRight = items.isEmpty() ? 0.0 : x - 1.0;
    line->width = std::fmax(x, lastRight);
    if (hasRule) {
      line->x = 0.0;
    } else {
      line->x = alignedX(line->width, s);
      if (textAlignment == kAlignJustify && wrapped && spaces >= 1)
        line->justifySpace = (breakWidth - line->width) / spaces;
    }
    items.clear();
    x = 0.0;
    naturalHeight = ascent + descent;
    contentOffset = 0.0;
    spaces = 0;
    hasRule = false;
  };

  int32_t pos = 0;
  CMarkupScanner::CToken token;
  while (pos < text.length()) {
    const CMarkupScanner::CStyle before = scanner.style;
    const int32_t colorNamesBefore = p.imageColorNames.count();
    const int32_t next = scanner.scan(pos, token);
    if (token.kind == CMarkupScanner::CToken::kBreak) {
      finish(false);
      startIndex = next;
      pos = next;
      continue;
    }
    if (token.kind != CMarkupScanner::CToken::kItem) {
      pos = next;
      continue;
    }
    CCharItem& item = token.item;
    if (item.space) {
      snap.pos = pos;
      snap.x = x;
      snap.naturalHeight = naturalHeight;
      snap.contentOffset = contentOffset;
      snap.style = before;
      snap.colorNames = colorNamesBefore;
      ++spaces;
    }
    const double right = x + item.advance;
    if (textWrapped && right > breakWidth) {
      int32_t keep = -1;
      if (item.space) {
        keep = items.count();
      } else {
        for (int32_t k = items.count() - 1; k >= 1; --k)
          if (items[k].space) {
            keep = k;
            break;
          }
      }
      if (keep >= 0 && snap.pos >= 0) {
        items.setCount(keep);
        x = snap.x;
        naturalHeight = snap.naturalHeight;
        contentOffset = snap.contentOffset;
        scanner.style = snap.style;
        p.imageColorNames.setCount(snap.colorNames);
        --spaces;
        hasRule = false;
        for (const CCharItem& kept : items)
          hasRule = hasRule || kept.rule;
        finish(true);
        pos = snap.pos + 1;
        startIndex = pos;
        snap = CSnapshot{};
        continue;
      }
    }
    if (!item.glyph) {
      const double h = token.imageHeight;
      if (h > naturalHeight) {
        naturalHeight = h;
        contentOffset = fontHeight * 0.5 + h * 0.5 - ascent;
      }
      if (item.rule) {
        contentOffset = 0.0;
        hasRule = true;
      }
    }
    items.add(item);
    x = right + 1.0;
    pos = next;
  }
  finish(false);
}

void CTextWrapper::positionPass(double s) {
  positionsDirty = false;
  layoutScale = s;
  textWidth = 0.0;
  double y = 0.0;
  CLine* previous = nullptr;
  CArray<double, 64> slotTops;
  const double modifier = 2.0 * std::round(lineHeightModifier * 0.5 * s);
  for (int32_t i = 0; i < paragraphs.count(); ++i) {
    CParagraph& p = *paragraphs[i];
    p.startY = y;
    p.height = 0.0;
    if (i > 0)
      y += paragraphSpacing * s;
    for (CLine* line : p.lines) {
      line->previous = previous;
      if (previous != nullptr)
        previous->next = line;
      const double g = modifier + line->naturalHeight;
      line->height = std::ceil(g);
      line->top = y + (std::ceil(g) - g) * 0.5;
      slotTops.add(y);
      y += line->height;
      p.height += line->height;
      textWidth = std::fmax(textWidth, line->width);
      previous = line;
    }
  }
  if (previous != nullptr)
    previous->next = nullptr;
  textHeight = previous != nullptr ? y : ascent + descent;
  const double offset =
      verticalAlignment == kVAlignCenter && !paragraphs.isEmpty() ? (availableHeight - textHeight) * 0.5 : 0.0;
  // The index keeps its nodes: slot tops grow in line order, so the tree's
  // order stays right when its keys are rewritten in that order.
  const int32_t lines = slotTops.count();
  while (lineIndex.count() > lines)
    lineIndex.erase(lineIndex.last());
  while (lineIndex.count() < lines)
    lineIndex[lineIndex.isEmpty() ? 0.0 : lineIndex.last()->key + 1.0] = nullptr;
  auto* node = lineIndex.first();
  int32_t n = 0;
  for (CParagraph* p : paragraphs) {
    p->startY += offset;
    for (CLine* line : p->lines) {
      line->top += offset;
      node->key = slotTops[n++] + offset;
      node->value = line;
      node = CMap<double, CLine*>::next(node);
    }
  }
}

void CTextWrapper::getTextSize(double& width, double& height) {
  updateLayout();
  width = textWidth;
  height = textHeight;
}

const CLine* CTextWrapper::getLineAtY(double y, bool allowSeparator) {
  updateLayout();
  // Lines are found by their slots, which tile the text without gaps (a
  // line is drawn up to half a pixel lower in its slot).
  const CMap<double, CLine*>::CNode* found = nullptr;
  if (lineIndex.count() == 1) {
    const CMap<double, CLine*>::CNode* only = lineIndex.first();
    if (y < only->key + only->value->height)
      found = only;
  } else if (y >= 0.0 && lineIndex.count() > 0) {
    // The entry with the greatest key not above y, else the first.
    const CMap<double, CLine*>::CNode* best = findSlot(y);
    if (best == nullptr)
      best = lineIndex.first();
    if (best->key <= y && y < best->key + best->value->height)
      found = best;
  }
  const CLine* line = found != nullptr ? found->value : nullptr;
  if (line != nullptr && !allowSeparator && line->paragraphIndex >= 0 && line->paragraphIndex < paragraphs.count() &&
      isSeparatorText(paragraphs[line->paragraphIndex]->displayText))
    line = nullptr;
  return line;
}

void CTextWrapper::dumpLayout(CStringArray& out) {
  const CFont* regular = fonts[CMarkupScanner::kRegular];
  if (regular == nullptr)
    return;
  const double s = getScale();
  out.add(CString("FontAscent ") + fixed2(regular->ascent * s * 0.9998));
  out.add(CString("FontDescent ") + fixed2(regular->descent * s));
  out.add(CString("FontHeight ") + fixed2(regular->height * s));
  out.add(CString("LineHeightModifier ") + fixed2(2.0 * std::round(lineHeightModifier * 0.5 * s)) + " (original " +
          fixed2(lineHeightModifier) + ", winscale " + fixed2(s) + ")");
  updateLayout();
  out.add(CString("TextSize ") + fixed2(textWidth) + " x " + fixed2(textHeight));
  out.add(CString("AvailableHeight ") + fixed2(availableHeight));
  out.add(CString("AlignOffsetY ") +
          fixed2(verticalAlignment == kVAlignCenter ? (availableHeight - textHeight) * 0.5 : 0.0));
  for (int32_t i = 0; i < paragraphs.count(); ++i) {
    const CParagraph& p = *paragraphs[i];
    const CString para = CString("Paragraph[") + CString::fromInt(i) + "]";
    out.add(para + ".StartY " + fixed2(p.startY));
    for (int32_t j = 0; j < p.lines.count(); ++j) {
      const CLine& line = *p.lines[j];
      const CString ln = para + ".Line[" + CString::fromInt(j) + "]";
      out.add(ln + ".StartY " + fixed2(line.top));
      out.add(ln + ".Height " + fixed2(line.height));
      for (int32_t k = 0; k < line.items.count(); ++k)
        out.add(ln + ".Char[" + CString::fromInt(k) + "].ShiftY " + fixed2(line.items[k].shift));
    }
  }
}

} // namespace orv
