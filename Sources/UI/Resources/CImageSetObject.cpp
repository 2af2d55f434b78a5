#include "UI/Resources/CImageSetObject.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"

namespace orv {

CImage* CImageSetObject::findImage(const CString& setName, const CString& imageOrRange,
                                   bool fallbackFirst) {
  const CObject* root = CObject::getSharedRoot();
  const auto* object = root != nullptr ? dynamic_cast<CImageSetObject*>(root->findObject(setName)) : nullptr;
  if (object == nullptr || object->set.imageCount() == 0)
    return nullptr;
  const CImageSet& set = object->set;
  CImage* first = set.image(0);
  int32_t index = 0, last = 0;
  if (!imageOrRange.isEmpty() && !set.names.lookup(imageOrRange, index, last)) {
    log(CString("Range not found <", imageOrRange) + ">");
    return fallbackFirst ? first : nullptr;
  }
  CImage* image = set.image(index);
  if (image == nullptr || image->layerCount() == 0)
    return fallbackFirst ? first : nullptr;
  return image;
}

CError* CImageSetObject::onAttrSrc(CAttrValue& value) {
  CString name;
  value.getText(name);
  CImageSet fresh;
  if (!name.isEmpty()) {
    if (CError* err = fresh.loadResource(name))
      return ORV_ERROR(err, getFullName());
  }
  set.swap(fresh);
  return nullptr;
}

CObject* CImageSetObject::create() {
  return new CImageSetObject();
}

void CImageSetObject::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "src", CImageSetObject, onAttrSrc);
}

} // namespace orv
