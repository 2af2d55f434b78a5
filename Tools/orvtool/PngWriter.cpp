#include "PngWriter.h"

#include <png.h>

#include "Core/CError.h"
#include "Core/CString.h"
#include "Other/CLinearBitmap.h"

namespace orv::tool {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

} // namespace

CError* encodePng(const CLinearBitmap& bitmap, std::string& out, int level) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return ORV_ERROR(nullptr, emptyString, "libpng could not start.");
  }
  std::string row(size_t(bitmap.width) * 3, '\0');
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return ORV_ERROR(nullptr, emptyString, "libpng could not write the picture.");
  }
  png_set_write_fn(png, &out, &appendBytes, &flushNothing);
  png_set_IHDR(png, info, png_uint_32(bitmap.width), png_uint_32(bitmap.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int32_t y = 0; y < bitmap.height; ++y) {
    const uint8_t* p = bitmap.pixel(0, y);
    for (int32_t x = 0; x < bitmap.width; ++x) {
      row[size_t(3 * x)] = char(p[4 * x]);
      row[size_t(3 * x + 1)] = char(p[4 * x + 1]);
      row[size_t(3 * x + 2)] = char(p[4 * x + 2]);
    }
    png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

} // namespace orv::tool
