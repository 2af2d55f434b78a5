#include "PngWriter.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Other/CLinearBitmap.h"
#include "PngRgb.h"

namespace orv::tool {

CError* encodePng(const CLinearBitmap& bitmap, std::string& out, int level) {
  std::string error;
  if (!encodeRgbPng(bitmap.pixels, bitmap.width, bitmap.height, size_t(bitmap.pitch), 4, out, level, error))
    return ORV_ERROR(nullptr, emptyString, CString(error.c_str()));
  return nullptr;
}

} // namespace orv::tool
