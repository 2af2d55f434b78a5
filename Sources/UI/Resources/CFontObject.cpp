#include "UI/Resources/CFontObject.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"
#include "Other/CFont.h"

namespace orv {

const char* const CFontObject::kStyleNames[kStyleCount] = {"bold", "bold-italic", "italic", "regular",
                                                           "superscript"};

CFontObject::~CFontObject() {
  for (CFont*& f : style) {
    orvDelete(f);
    f = nullptr;
  }
}

CError* CFontObject::loadStyle(int32_t s, CAttrValue& value) {
  CString name;
  value.getText(name);
  if (name.isEmpty()) {
    orvDelete(style[s]);
    style[s] = nullptr;
    return nullptr;
  }
  CFont* font = orvNew<CFont>();
  if (CError* err = font->loadResource(name)) {
    orvDelete(font);
    return ORV_ERROR(err, getFullName());
  }
  orvDelete(style[s]);
  style[s] = font;
  return nullptr;
}

CError* CFontObject::onAttrBold(CAttrValue& value) {
  return loadStyle(kBold, value);
}
CError* CFontObject::onAttrBoldItalic(CAttrValue& value) {
  return loadStyle(kBoldItalic, value);
}
CError* CFontObject::onAttrItalic(CAttrValue& value) {
  return loadStyle(kItalic, value);
}
CError* CFontObject::onAttrRegular(CAttrValue& value) {
  return loadStyle(kRegular, value);
}
CError* CFontObject::onAttrSuperscript(CAttrValue& value) {
  return loadStyle(kSuperscript, value);
}

CObject* CFontObject::create() {
  return new CFontObject();
}

void CFontObject::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "bold", CFontObject, onAttrBold);
  ORV_BIND_ATTR(info, "bold-italic", CFontObject, onAttrBoldItalic);
  ORV_BIND_ATTR(info, "italic", CFontObject, onAttrItalic);
  ORV_BIND_ATTR(info, "regular", CFontObject, onAttrRegular);
  ORV_BIND_ATTR(info, "superscript", CFontObject, onAttrSuperscript);
}

} // namespace orv
