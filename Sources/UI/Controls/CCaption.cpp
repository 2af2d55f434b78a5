#include "UI/Controls/CCaption.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CViewColorSlot.h"
#include "UI/Resources/CFontObject.h"

namespace orv {

CError* CCaption::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  run.owner = this;
  run.rightSideGap = getAttrDouble("right-side-gap");
  return nullptr;
}

bool CCaption::isCompact(const char* name) const {
  return getAttrString(name) == "compact";
}

CError* CCaption::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  static const char* const kSizes[2][2] = {{"width", "compact-width"}, {"height", "compact-height"}};
  for (const auto& size : kSizes) {
    if (isCompact(size[0]))
      continue;
    if (CError* err = setAttrString(CString(size[1]), getAttrString(size[0]), true))
      return ORV_ERROR(err, getFullName());
  }
  setColorSlotName(0, getAttrString("text-color"));
  run.textColor = 0;
  const CString& shadow = getAttrString("shadow-color");
  if (!shadow.isEmpty()) {
    setColorSlotName(1, shadow);
    run.shadowColor = 1;
  }
  return nullptr;
}

CError* CCaption::updateSize() {
  run.measure();
  const double scale = run.scale > 0.0 ? run.scale : 1.0;
  if (isCompact("width")) {
    if (CError* err = setAttrDouble(CString("compact-width"), run.measuredWidth / scale, true))
      return ORV_ERROR(err, getFullName());
  }
  if (isCompact("height")) {
    if (CError* err = setAttrDouble(CString("compact-height"), std::ceil(run.measuredHeight) / scale, true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

CError* CCaption::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  run.x = full.x;
  run.y = full.y;
  run.width = full.width;
  run.height = full.height;
  run.rightInner = area.innerBorder.right;
  const double scale = getDisplayScale();
  if (scale != run.scale) {
    run.scale = scale;
    if (!area.isQueuedMeasure)
      queueMeasure();
  }
  return nullptr;
}

bool CCaption::prepareDraw() {
  return run.build();
}

void CCaption::paint(const CPaintContext& context) {
  CIntRect clip;
  if (clipRectToSector(1, context, clip))
    run.draw(context, clip);
}

CError* CCaption::attrFontName(CAttrValue& value) {
  CString name;
  value.getText(name);
  if (name.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CCaption_attrFontName_FontNameEmpty Attribute 'font-name' is empty");
  auto* font = dynamic_cast<CFontObject*>(findObject(name));
  if (font == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CCaption_attrFontName_NoFont Font '%1' not found.", name);
  if (font == run.font)
    return nullptr;
  run.font = font;
  if (CError* err = updateSize())
    return ORV_ERROR(err, getFullName());
  invalidate();
  return nullptr;
}

namespace {

int32_t alignment(CAttrValue& value, const char* far) {
  CString text;
  value.getText(text);
  if (text == far)
    return 1;
  return text == "center" ? 0 : -1;
}

} // namespace

CError* CCaption::attrTextAlignment(CAttrValue& value) {
  const int32_t a = alignment(value, "right");
  if (a != run.alignH) {
    run.alignH = a;
    invalidate();
  }
  return nullptr;
}

CError* CCaption::attrTextAlignmentV(CAttrValue& value) {
  const int32_t a = alignment(value, "bottom");
  if (a != run.alignV) {
    run.alignV = a;
    invalidate();
  }
  return nullptr;
}

CError* CCaption::attrTextColor(CAttrValue& value) {
  CString name;
  value.getText(name);
  setColorSlotName(0, name);
  invalidate();
  return nullptr;
}

CError* CCaption::attrTitle(CAttrValue& value) {
  CString text;
  value.getText(text);
  if (text == run.text)
    return nullptr;
  run.text = text;
  if (CError* err = updateSize())
    return ORV_ERROR(err, getFullName());
  invalidate();
  if (CError* err = sendEvent(CString("title-changed"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CCaption::create() {
  return new CCaption();
}

void CCaption::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "font-name", CCaption, attrFontName);
  ORV_BIND_ATTR(info, "text-alignment", CCaption, attrTextAlignment);
  ORV_BIND_ATTR(info, "text-alignment-v", CCaption, attrTextAlignmentV);
  ORV_BIND_ATTR(info, "text-color", CCaption, attrTextColor);
  ORV_BIND_ATTR(info, "title", CCaption, attrTitle);
}

} // namespace orv
