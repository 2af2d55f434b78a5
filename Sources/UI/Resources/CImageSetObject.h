#pragma once

#include "Core/CObject.h"
#include "Other/CImageSet.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CImage;

// "imageset": an image set loaded from the resource named by "src". Views and
// texts find images through findImage by the set object's name and an image
// (range) name.
class CImageSetObject : public CObject {
public:
  // The set object of that name among the shared objects, then the first
  // image of the named range ("" gives image 0). An unknown name (logged
  // "Range not found <name>"), an index outside the set or an image without
  // layers gives the set's first image when fallbackFirst, else null. Null
  // when there is no such set object or the set is empty.
  static CImage* findImage(const CString& setName, const CString& imageOrRange, bool fallbackFirst);

  const CImageSet& getImageSet() const noexcept { return set; }

  // Loads the resource; on error the set keeps what it held.
  [[nodiscard]] virtual CError* onAttrSrc(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CImageSet set;
};

} // namespace orv
