// Drawing of the text view: prepareDraw caches the visible lines with their
// prepared sprites; paint only reads that cache (render threads).

#include <algorithm>
#include <cmath>

#include "Core/CAttrValue.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "UI/CDynListObject.h"
#include "UI/CDynamicPalette.h"
#include "UI/CTextLineDraw.h"
#include "UI/CTextView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewRect.h"

namespace orv {

namespace {

void drawnSize(const CImageLayer* layer, double scale, int32_t& w, int32_t& h) noexcept {
  int64_t dw = 0, dh = 0;
  if (layer != nullptr)
    layer->data.getDrawnSize(scale, dw, dh);
  w = int32_t(std::max<int64_t>(0, dw));
  h = int32_t(std::max<int64_t>(0, dh));
}

} // namespace

CColor* CTextView::ownColor(int32_t index) {
  CColorTable& table = getColorSlot()->getTable();
  if (index >= table.count() || table.slotName(index).isEmpty())
    return nullptr;
  CDynamicPalette* palette = findPalette();
  if (palette == nullptr)
    return nullptr;
  CColor* c = table.get(index);
  return c == palette->getPlaceholder() ? nullptr : c;
}

bool CTextView::prepareDraw() {
  if (wrapper == nullptr)
    return true;
  const CViewRect& r = area.getRect();
  const CViewRect& visible = area.getVisible();
  const double scrollX = getScrollPixelsX();
  const double scrollY = getScrollPixelsY();
  drawScrollX = scrollX;
  drawScrollY = scrollY;
  if (pendingHoverX != 0.0 || pendingHoverY != 0.0) {
    wrapper->trackPointer(pendingHoverX - r.x + scrollX, pendingHoverY - r.y + scrollY, false);
    pendingHoverX = pendingHoverY = 0.0;
  }
  resolveColors();
  hoverColor = ownColor(kHoverColor);
  selectColor = ownColor(kSelectColor);
  selectTextColor = ownColor(kSelectTextColor);

  const double top = visible.y - r.y + scrollY;
  const double bottom = top + visible.height;
  const double left = visible.x;
  const double right = left + visible.width;
  wrapper->updateLayout();
  using CSlot = CMap<double, CLine*>::CNode;
  const CSlot* first = wrapper->findLineSlot(top);
  int32_t n = 0;
  for (const CSlot* slot = first; slot != nullptr && slot->value != nullptr && slot->key < bottom;
       slot = CMap<double, CLine*>::next(slot))
    ++n;
  lineDraws.setCount(n);
  const double baseY = CAttrValue::roundToInt(r.y) - scrollY;
  const double scale = getDisplayScale();
  CDynListObject* list = dynListArrow != nullptr ? findDynList() : nullptr;
  CDynamicPalette* palette = findPalette();
  const int32_t selected = wrapper->getSelectedRow();

  const CSlot* slot = first;
  for (int32_t k = 0; k < n; ++k, slot = CMap<double, CLine*>::next(slot)) {
    const CLine* line = slot->value;
    CTextLineDraw& record = *lineDraws[k];
    const CParagraph& p = wrapper->getParagraph(line->paragraphIndex);
    record.top = slot->key;
    record.drawAllRuns = false;
    const double opacity = p.unavailable ? disabledParagraphOpacity : 1.0;
    record.hasSubList = list != nullptr && list->getChildListId(listId, line->paragraphIndex) != -1;

    double x = r.x - scrollX + line->x;
    int32_t firstItem = -1;
    int32_t count = 0;
    double startX = x;
    for (int32_t i = 0; i < line->items.count(); ++i) {
      const CCharItem& item = line->items[i];
      if (item.rule)
        record.drawAllRuns = true;
      if (firstItem < 0) {
        if (left <= x + item.advance || item.rule) {
          firstItem = i;
          count = 1;
          startX = x;
        }
      } else {
        ++count;
      }
      x += item.advance;
      if (item.space)
        x += line->justifySpace;
      if (x >= right)
        break;
    }
    record.resizeRuns(count);

    const CColor* arrowColor = nullptr;
    x = startX;
    for (int32_t j = 0; j < count; ++j) {
      const CCharItem& item = line->items[firstItem + j];
      CTextRunDraw& run = *record.runs[j];
      run.left = x;
      run.right = x + item.advance;
      run.layerCount = item.image != nullptr ? std::min(item.image->layerCount(), CTextRunDraw::kMaxLayers) : 0;
      run.x = CViewRect::toPixel(x);
      run.y = CViewRect::toPixel(item.shift + line->top + baseY + line->contentOffset);
      for (int32_t l = 0; l < run.layerCount; ++l) {
        const CImageLayer* layer = item.image->layer(l);
        const CColor* color = nullptr;
        if (line->paragraphIndex == selected && (item.glyph || item.plain)) {
          color = selectTextColor;
          arrowColor = selectTextColor;
        } else if (item.colorName == -1) {
          color = getColor(kTextColor + std::clamp(item.color, 0, 2));
          if (item.color == 0)
            arrowColor = color;
        } else if (palette != nullptr) {
          CString name = item.colorName < p.imageColorNames.count() ? *p.imageColorNames[item.colorName] : CString();
          if (layer->kind() != 0)
            name += CString("[") + CString::fromInt(layer->kind()) + "]";
          color = palette->findColor(name);
        }
        run.images[l] = nullptr;
        // A layer without a colour is left out.
        if (color != nullptr)
          requestImagePrepare(run.images[l], &layer->data, color, true, false, opacity);
      }
      x += item.advance;
      if (item.space)
        x += line->justifySpace;
    }

    record.arrowImage = nullptr;
    if (record.hasSubList) {
      int32_t w = 0, h = 0;
      drawnSize(dynListArrow, scale, w, h);
      record.arrowX = CAttrValue::roundToInt(r.x + r.width - w);
      record.arrowY = CAttrValue::roundToInt((line->height - h) * 0.5 + line->top + baseY + line->contentOffset);
      const CColor* color = arrowColor != nullptr ? arrowColor : hoverColor;
      if (color != nullptr)
        requestImagePrepare(record.arrowImage, &dynListArrow->data, color, true, false, 1.0);
    }
  }
  updateRemoveButton(true);
  return true;
}

void CTextView::updateRemoveButton(bool requestImage) {
  const int32_t count = wrapper != nullptr ? wrapper->getParagraphCount() : 0;
  if (wrapper != nullptr && wrapper->getHoverRow() >= count)
    wrapper->setHoverRow(-1);
  const int32_t hover = wrapper != nullptr ? wrapper->getHoverRow() : -1;
  const CImageLayer* glyph = removeGlyph != nullptr ? removeGlyph->layer(0) : nullptr;
  if (glyph == nullptr || hover < 0) {
    removeButtonX = removeButtonY = removeButtonWidth = removeButtonHeight = 0;
    removeButtonSprite = nullptr;
    return;
  }
  const bool onSelected = hover == wrapper->getSelectedRow();
  const CViewPaintLayer* base = getPaintLayer(onSelected ? selectedRowLayer : hoverRowLayer);
  const double right = base != nullptr ? double(base->rect.x + base->rect.width) : 0.0;
  drawnSize(glyph, getDisplayScale(), removeButtonWidth, removeButtonHeight);
  removeButtonX = int32_t(std::trunc(right - removeButtonWidth - 4.0 * getDisplayScale()));
  const CParagraph& h = wrapper->getParagraph(hover);
  removeButtonY = CViewRect::toPixel((std::trunc(h.height) - removeButtonHeight) * 0.5 +
                                     std::trunc(h.startY + CViewRect::toPixel(area.getRect().y) - getScrollPixelsY()));
  if (requestImage) {
    const CColor* color = getColor(onSelected ? kSelectTextColor : kTextColor);
    requestImagePrepare(removeButtonSprite, &glyph->data, color, false, false, 1.0);
  }
}

void CTextView::paint(const CPaintContext& context) {
  CIntRect clip;
  if (context.target == nullptr || !clipRectToSector(contentLayer, context, clip))
    return;
  if (wrapper->getSelectedRow() != -1 && selectColor != nullptr && !isEffectivelyDisabled())
    fillPaintLayer(context, selectedRowLayer, selectColor, 255);
  if (hoverColor != nullptr)
    fillPaintLayer(context, hoverRowLayer, hoverColor, 255);

  const CIntRect sector = context.windowClip();
  const double left = sector.x;
  const double right = double(sector.x) + sector.width;
  const double top = sector.y - area.getRect().y + drawScrollY;
  const double bottom = top + sector.height;
  const double hideFrom = removeButtonX - 16.0 * getDisplayScale();
  const int32_t count = lineDraws.count();
  for (int32_t k = 0; k < count; ++k) {
    const CTextLineDraw& record = *lineDraws[k];
    if (k + 1 < count && top >= lineDraws[k + 1]->top)
      continue;
    if (record.top >= bottom)
      break;
    for (const CTextRunDraw* run : record.runs) {
      if (left > run->right && !record.drawAllRuns)
        continue;
      if (run->left >= right)
        break;
      if (removeButtonWidth > 0 && run->y > removeButtonY && run->y < removeButtonY + removeButtonHeight &&
          run->x > hideFrom)
        continue;
      for (int32_t l = 0; l < run->layerCount; ++l)
        if (run->images[l] != nullptr)
          CLinearBitmap::drawSprite(*context.target, *run->images[l], run->x - context.x, run->y - context.y, clip);
    }
    if (record.hasSubList && record.arrowImage != nullptr)
      CLinearBitmap::drawSprite(*context.target, *record.arrowImage, record.arrowX - context.x,
                                record.arrowY - context.y, clip);
  }
  if (textLayersUsed) {
    for (int32_t layer : selectionLayers)
      invertPaintLayer(context, layer);
    invertPaintLayer(context, caretLayer);
  }
  if (removeButtonWidth > 0 && removeButtonSprite != nullptr)
    CLinearBitmap::drawSprite(*context.target, *removeButtonSprite, removeButtonX - context.x,
                              removeButtonY - context.y, clip);
}

double CTextView::getScrollPixelsX() const noexcept {
  if (!area.isScrollable)
    return 0.0;
  return CAttrValue::roundToInt(area.offsetX * area.contentWidth());
}

double CTextView::getScrollPixelsY() const noexcept {
  if (!area.isScrollable)
    return 0.0;
  return CAttrValue::roundToInt(area.offsetY * area.contentHeight());
}

void CTextView::updatePaintLayers() {
  if (wrapper == nullptr)
    return;
  const double width = area.getRect().width;
  const double dx = -getScrollPixelsX();
  const double dy = -getScrollPixelsY();
  const int32_t count = wrapper->getParagraphCount();
  if (wrapper->getHoverRow() >= count)
    wrapper->setHoverRow(-1);
  const int32_t hover = wrapper->getHoverRow();
  const int32_t selected = wrapper->getSelectedRow();
  if (hover != selected) {
    const CParagraph& h = wrapper->getParagraph(hover);
    setPaintLayerRect(hoverRowLayer, 0, h.startY + dy, width, h.height);
  } else {
    setPaintLayerRect(hoverRowLayer, 0, 0, 0, 0);
  }
  const CParagraph& s = wrapper->getParagraph(selected);
  setPaintLayerRect(selectedRowLayer, 0, s.startY + dy, width, s.height);
  bool sized = false;
  for (int32_t k = 0; k < 3; ++k) {
    const CTextWrapper::CRect& rect = wrapper->getSelectionRect(k);
    setPaintLayerRect(selectionLayers[k], rect.x + dx, rect.y + dy, rect.width, rect.height);
    sized = sized || (rect.width >= 1e-5 && rect.height >= 1e-5);
  }
  const CLine* caretLine = wrapper->isCaretVisible() ? wrapper->getCaretLine() : nullptr;
  if (caretLine != nullptr) {
    setPaintLayerRect(caretLayer, wrapper->getCaret().x + dx, caretLine->top + dy, 2.0, caretLine->height);
    sized = sized || caretLine->height >= 1e-5;
  } else {
    setPaintLayerRect(caretLayer, 0, 0, 0, 0);
  }
  if (sized)
    textLayersUsed = true;
}

} // namespace orv
