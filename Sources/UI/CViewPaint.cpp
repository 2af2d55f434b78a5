#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Core/CLog.h"
#include "Other/CColor.h"
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"
#include "UI/CDynamicPalette.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"
#include "UI/IViewWindowSink.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {

namespace {

CIntRect toSector(const CIntRect& r, const CPaintContext& context) noexcept {
  return CIntRect{r.x - context.x, r.y - context.y, r.width, r.height};
}

// Where a frame of size sits in length along one axis: -1 start, 0 centre, 1 end.
int32_t alignIn(int32_t start, int32_t length, int32_t size, int32_t align) noexcept {
  if (align < 0)
    return start;
  if (align > 0)
    return start + length - size;
  return start + int32_t(std::round((length - size) * 0.5));
}

} // namespace

// ---------------------------------------------------------------- paint layers

int32_t CView::addPaintLayer(int32_t parent) {
  CViewPaintLayer layer;
  layer.parent = parent >= 0 && parent < layers.count() ? parent : 0;
  layers.add(layer);
  return layers.count() - 1;
}

const CViewPaintLayer* CView::getPaintLayer(int32_t index) const noexcept {
  return index >= 0 && index < layers.count() ? &layers[index] : nullptr;
}

void CView::setPaintLayerRect(int32_t index, double x, double y, double width, double height) {
  if (index < 2 || index >= layers.count())
    return;
  // Relative to the view's corner pixel; the sums stay within the pixel range.
  const int32_t ox = CViewRect::toPixel(area.getRect().x), oy = CViewRect::toPixel(area.getRect().y);
  const CIntRect own = CViewRect{x, y, width, height}.toPixels();
  CViewPaintLayer& layer = layers[index];
  const int32_t left = std::clamp(own.x + ox, -CViewRect::kMaxPixel, CViewRect::kMaxPixel);
  const int32_t top = std::clamp(own.y + oy, -CViewRect::kMaxPixel, CViewRect::kMaxPixel);
  layer.rect = CIntRect{left, top, own.width, own.height};
  const CViewPaintLayer* parent = getPaintLayer(layer.parent);
  layer.clipped = parent != nullptr ? CIntRect::intersect(layer.rect, parent->clipped) : layer.rect;
  if (layer.clipped.isEmpty())
    layer.clipped.width = layer.clipped.height = 0;
}

void CView::setPaintLayerOpaque(int32_t index, const CIntRect& rect) {
  if (index < 0 || index >= layers.count())
    return;
  layers[index].opaque = rect;
  layers[index].hasOpaque = !rect.isEmpty();
}

bool CView::clipRectToSector(int32_t index, const CPaintContext& context, CIntRect& out) const {
  const CViewPaintLayer* layer = getPaintLayer(index);
  if (layer == nullptr)
    return false;
  out = CIntRect::intersect(toSector(layer->clipped, context), context.clip);
  return !out.isEmpty();
}

bool CView::getOpaqueOffset(int32_t index, const CPaintContext& context, CIntRect& out) const {
  const CViewPaintLayer* layer = getPaintLayer(index);
  if (layer == nullptr || !layer->hasOpaque)
    return false;
  out = toSector(layer->opaque, context);
  return true;
}

void CView::fillPaintLayer(const CPaintContext& context, int32_t index, const CColor* color, int32_t entry,
                           double opacity) {
  CIntRect rect = context.clip;
  if (index != 1 && !clipRectToSector(index, context, rect))
    return;
  if (effectivelyDisabled) {
    if (const CColor* disabledColor = getColorSlot()->getTable().disabledImageColor())
      color = disabledColor;
  }
  if (color == nullptr || context.target == nullptr || rect.isEmpty())
    return;
  CLinearBitmap::fillRectColor(*context.target, rect, *color, entry, opacity * drawOpacity);
}

void CView::invertPaintLayer(const CPaintContext& context, int32_t index) {
  CIntRect rect;
  if (context.target == nullptr || !clipRectToSector(index, context, rect))
    return;
  CLinearBitmap::xorRect(*context.target, rect, 255, 255, 64, 255);
}

void CView::drawTickLine(const CPaintContext& context, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const CColor* color, int32_t entry, double opacity) {
  if (color == nullptr || context.target == nullptr || (x1 != x2 && y1 != y2))
    return;
  const CIntRect line{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
  const CIntRect rect = CIntRect::intersect(toSector(line, context), context.clip);
  if (!rect.isEmpty())
    CLinearBitmap::fillRectColor(*context.target, rect, *color, entry, opacity * drawOpacity);
}

void CView::drawDebugArea(const CPaintContext& context, int32_t index) {
  static const CColor white; // no table: opaque white
  CIntRect rect;
  if (context.target != nullptr && clipRectToSector(index, context, rect))
    CLinearBitmap::fillRectColor(*context.target, rect, white, 255, 64.0 / 255.0 * drawOpacity);
}

// ---------------------------------------------------------------- images

CImageSetObject* CView::getImageSetObject() const {
  const CString& name = getAttrString("image-set");
  if (name.isEmpty())
    return nullptr;
  if (auto* found = dynamic_cast<CImageSetObject*>(findObject(name)))
    return found;
  const CObject* shared = CObject::getSharedRoot();
  return shared != nullptr ? dynamic_cast<CImageSetObject*>(shared->findObject(name)) : nullptr;
}

int32_t CView::getRangeOffset() const {
  const CImageSetObject* set = getImageSetObject();
  const CString& range = getAttrString("image-set-range");
  return set != nullptr && !range.isEmpty() ? set->getImageSet().names.find(range) : 0;
}

int32_t CView::frameIndex(int32_t frame, bool addRangeOffset) const {
  return addRangeOffset ? frame + getRangeOffset() : frame;
}

const CImageLayer* CView::getImageSetFrame(int32_t frame, bool addRangeOffset, int32_t& width, int32_t& height,
                                           bool scaled) const {
  width = height = 0;
  const CImageSetObject* set = getImageSetObject();
  const CImage* image = set != nullptr ? set->getImageSet().image(frameIndex(frame, addRangeOffset)) : nullptr;
  const CImageLayer* first = image != nullptr ? image->layer(0) : nullptr;
  if (first == nullptr)
    return nullptr;
  int64_t w = 0, h = 0;
  first->data.getDrawnSize(scaled ? getDisplayScale() : 1.0, w, h);
  width = int32_t(std::clamp<int64_t>(w, 0, INT32_MAX));
  height = int32_t(std::clamp<int64_t>(h, 0, INT32_MAX));
  return first;
}

bool CView::getAlignedImageCoords(int32_t frame, bool addRangeOffset, int32_t alignH, int32_t alignV, int32_t layer,
                                  int32_t& x, int32_t& y) const {
  if (layer == 0)
    log(CString("getAlignedImageCoords CLIP 0 // ", getFullName()));
  const CViewPaintLayer* target = getPaintLayer(layer);
  int32_t w = 0, h = 0;
  if (target == nullptr || getImageSetFrame(frame, addRangeOffset, w, h, true) == nullptr)
    return false;
  x = alignIn(target->rect.x, target->rect.width, w, alignH);
  y = alignIn(target->rect.y, target->rect.height, h, alignV);
  return true;
}

void CView::requestImagePrepare(const CSpriteBlit*& out, const CImageLayerData* layer, const CColor* color,
                                bool isText, bool ignoreColorOpacity, double opacity) {
  if (effectivelyDisabled) {
    const CColorTable& table = getColorSlot()->getTable();
    if (const CColor* disabledColor = isText ? table.disabledTextColor() : table.disabledImageColor())
      color = disabledColor;
  }
  IViewWindowSink* s = getSink();
  out = s != nullptr ? s->requestSprite(layer, color, ignoreColorOpacity, opacity * drawOpacity, getDisplayScale())
                     : nullptr;
}

bool CView::prepareImageFrame(CPreparedImage& out, int32_t frame, bool addRangeOffset, bool scaled,
                              bool ignoreColorOpacity) {
  out.clear();
  const CImageSetObject* set = getImageSetObject();
  const CImage* image = set != nullptr ? set->getImageSet().image(frameIndex(frame, addRangeOffset)) : nullptr;
  if (image == nullptr || getImageSetFrame(frame, addRangeOffset, out.width, out.height, scaled) == nullptr)
    return false;
  resolveColors();
  CViewColorSlot* colors = getColorSlot();
  for (int32_t i = 0; i < image->layerCount(); ++i) {
    const CImageLayer* layer = image->layer(i);
    const CColor* color = nullptr;
    if (layer->slot >= 0 && layer->slot < colors->getTable().count()) {
      color = colors->get(layer->slot);
    } else {
      char line[96];
      std::snprintf(line, sizeof line, "WRONG SLOT INDEX %i (state %i) // %p", int(layer->slot),
                    int(colors->getStateIndex()), static_cast<const void*>(this));
      log(line);
      color = colors->getPalette() != nullptr ? colors->getPalette()->getPlaceholder() : nullptr;
    }
    const CSpriteBlit* sprite = nullptr;
    requestImagePrepare(sprite, &layer->data, color, false, ignoreColorOpacity, 1.0);
    if (sprite != nullptr)
      out.sprites.add(sprite);
  }
  return true;
}

int64_t CView::firstTile(int64_t origin, int32_t size, int64_t near) noexcept {
  if (size <= 0)
    return origin;
  int64_t back = (near - origin) % size;
  if (back < 0)
    back += size;
  return near - back;
}

void CView::drawImageFrame(const CPaintContext& context, const CPreparedImage& image, int32_t x, int32_t y,
                           int32_t layer, bool tileX, bool tileY) const {
  CIntRect clip;
  if (image.isEmpty() || context.target == nullptr || !clipRectToSector(layer, context, clip))
    return;
  // Tiles in window pixels over the clip.
  const int64_t left = int64_t(clip.x) + context.x, top = int64_t(clip.y) + context.y;
  const bool repeatX = tileX && image.width > 0, repeatY = tileY && image.height > 0;
  const int64_t x0 = repeatX ? firstTile(x, image.width, left) : x;
  const int64_t y0 = repeatY ? firstTile(y, image.height, top) : y;
  const int64_t x1 = repeatX ? left + clip.width : x0 + 1;
  const int64_t y1 = repeatY ? top + clip.height : y0 + 1;
  for (int64_t ty = y0; ty < y1; ty += repeatY ? image.height : 1)
    for (int64_t tx = x0; tx < x1; tx += repeatX ? image.width : 1)
      for (const CSpriteBlit* sprite : image.sprites)
        CLinearBitmap::drawSprite(*context.target, *sprite, int32_t(tx - context.x), int32_t(ty - context.y), clip);
}

CColor* CView::getImageSetBrush(int32_t frame, int32_t& entry) {
  entry = 0;
  int32_t w = 0, h = 0;
  const CImageLayer* first = getImageSetFrame(frame, true, w, h, false);
  if (first == nullptr)
    return nullptr;
  entry = first->data.sampleValue < 0 ? 255 : first->data.sampleValue;
  return getColor(first->slot);
}

// ---------------------------------------------------------------- colours

CViewColorSlot* CView::getColorSlot() const noexcept {
  return sharedColors != nullptr ? sharedColors : ownColors.get();
}

void CView::resolveSharedColor() {
  sharedColors = nullptr;
  const CString& path = getAttrString("shared-color");
  if (path.isEmpty())
    return;
  CObject* found = findObject(path);
  if (auto* view = dynamic_cast<CView*>(found); view != nullptr && view != this)
    sharedColors = view->getColorSlot();
  else if (auto* slot = dynamic_cast<CViewColorSlot*>(found))
    sharedColors = slot;
  else
    log(CString("shared-color not found: ", path) + " // " + getFullName());
}

CDynamicPalette* CView::findPalette() const {
  const CString& own = rootView != nullptr ? rootView->getAttrString("palette") : emptyString;
  return dynamic_cast<CDynamicPalette*>(findObject(own.isEmpty() ? CString("ui.palette") : own));
}

void CView::resolveColors() {
  CViewColorSlot* colors = getColorSlot();
  CDynamicPalette* palette = colors->getPalette();
  colors->resolveColor(palette != nullptr ? palette : findPalette());
}

CColor* CView::getColor(int32_t index) {
  resolveColors();
  return getColorSlot()->get(index);
}

void CView::setColorSlotName(int32_t index, const CString& name) {
  getColorSlot()->getTable().setSlotName(index, name);
}

void CView::setRawColorSlot(int32_t index, CColor* ramp) {
  getColorSlot()->getTable().setRawColorSlot(index, ramp);
}

void CView::setColorState(const CString& name) {
  getColorSlot()->selectState(name);
}

CError* CView::attrColor(CAttrValue& value) {
  CString name;
  value.getText(name);
  ownColors->getTable().setMainName(name);
  invalidate();
  return nullptr;
}

} // namespace orv
