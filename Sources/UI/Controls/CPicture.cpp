#include "UI/Controls/CPicture.h"

#include <cmath>

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace orv {

namespace {

int32_t alignment(const CString& text, const char* far) {
  if (text == far)
    return 1;
  return text == "center" ? 0 : -1;
}

} // namespace

CError* CPicture::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  alignH = alignment(getAttrString("pic-alignment-h"), "right");
  alignV = alignment(getAttrString("pic-alignment-v"), "bottom");
  alignmentTarget.init(this, CString(), CString(), nullptr, CString("pic-alignment-target"));
  cropLeft = cropTop = cropRight = cropBottom = 0.0;
  const CString& crop = getAttrString("crop");
  cropOn = !(crop == "0");
  tileX = getAttrBool("is-tiling-x");
  tileY = getAttrBool("is-tiling-y");
  paintLayer = 1;
  if (cropOn) {
    // A malformed text is logged by parseBorder and leaves the insets at 0.
    (void)parseBorder(crop, cropLeft, cropTop, cropRight, cropBottom, false, true);
    paintLayer = addPaintLayer(0);
  }
  return nullptr;
}

CError* CPicture::updateContentSize() {
  int32_t w = 0, h = 0;
  (void)getImageSetFrame(0, true, w, h, false);
  if (CError* err = setAttrDouble(CString("compact-width"), double(w), true))
    return ORV_ERROR(err, getFullName());
  if (CError* err = setAttrDouble(CString("compact-height"), double(h), true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CPicture::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  if (cropOn)
    setPaintLayerRect(paintLayer, cropLeft, cropTop, full.width - cropLeft - cropRight,
                      full.height - cropTop - cropBottom);
  CView* target = alignmentTarget.get();
  const CView* v = target != nullptr ? target : this;
  // Keeps the position when v has no such frame.
  (void)v->getAlignedImageCoords(0, true, alignH, alignV, paintLayer, imageX, imageY);
  return nullptr;
}

bool CPicture::prepareDraw() {
  (void)prepareImageFrame(prepared, 0, true, true);
  return true;
}

void CPicture::paint(const CPaintContext& context) {
  drawImageFrame(context, prepared, imageX, imageY, paintLayer, tileX, tileY);
}

CObject* CPicture::create() {
  return new CPicture();
}

void CPicture::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
}

} // namespace orv
