#include "Core/CDataSetCursor.h"

#include "Core/CError.h"
#include "Core/CString.h"

namespace orv {

CError* CDataSetCursor::truncated() const {
  return ORV_ERROR(nullptr, emptyString, "@orvstr_CDataSetCursor_Truncated Data set ends early (byte %1 of %2).",
                   CString::fromInt(offset()), CString::fromInt(int32_t(mEnd - mBegin)));
}

CError* CDataSetCursor::badString(uint32_t index, int32_t stringCount) const {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CDataSetCursor_BadString Data set refers to string %1 before byte %2 but holds %3 "
                   "strings.",
                   CString::fromInt64(index), CString::fromInt(offset()), CString::fromInt(stringCount));
}

CError* CDataSetCursor::tooDeep() const {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CDataSetCursor_TooDeep Data set nodes are nested more than %1 levels deep (byte %2).",
                   CString::fromInt(kMaxDepth), CString::fromInt(offset()));
}

CError* CDataSetCursor::badTemplate() const {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CDataSetCursor_BadTemplate Template data does not hold an element node (byte %1).",
                   CString::fromInt(offset()));
}

CError* CDataSetCursor::checkString(int32_t stringCount) {
  uint16_t index = 0;
  if (!readU16(index))
    return truncated();
  if (index >= stringCount)
    return badString(index, stringCount);
  return nullptr;
}

CError* CDataSetCursor::checkNode(int32_t stringCount, bool withRootTag, int32_t depth) {
  if (depth > kMaxDepth)
    return tooDeep();
  if (withRootTag) {
    uint32_t rootTag = 0;
    if (!readU32(rootTag))
      return truncated();
    if (rootTag >= uint32_t(stringCount))
      return badString(rootTag, stringCount);
  }
  uint8_t kind = 0;
  if (!readU8(kind))
    return truncated();
  if (kind != 0) {
    if (CError* error = checkString(stringCount))
      return error;
    uint32_t length = 0;
    if (!readU32(length))
      return truncated();
    if (uint32_t(remaining()) < length)
      return truncated();
    // Offsets in errors stay relative to the outer data.
    CDataSetCursor inner(*this);
    inner.mEnd = mPos + length;
    // The template root must be an element: a data node there would make
    // every object created from it load itself again.
    if (length >= 5 && mPos[4] != 0) {
      inner.mPos += 4;
      return inner.badTemplate();
    }
    if (CError* error = inner.checkNode(stringCount, true, depth + 1))
      return error;
    mPos += length;
    return nullptr;
  }
  uint16_t count = 0;
  if (!readU16(count))
    return truncated();
  for (uint32_t i = 0; i < 2u * count; ++i) {
    if (CError* error = checkString(stringCount))
      return error;
  }
  if (!readU16(count))
    return truncated();
  for (uint16_t i = 0; i < count; ++i) {
    if (CError* error = checkString(stringCount))
      return error;
    if (CError* error = checkString(stringCount))
      return error;
    if (CError* error = checkNode(stringCount, false, depth + 1))
      return error;
  }
  return nullptr;
}

} // namespace orv
