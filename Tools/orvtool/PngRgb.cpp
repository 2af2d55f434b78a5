#include "PngRgb.h"

#include <png.h>

namespace orv::tool {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

} // namespace

bool encodeRgbPng(const uint8_t* pixels, int32_t width, int32_t height, size_t pitch, int32_t step, std::string& out,
                  int level, std::string& error) {
  if (pixels == nullptr || width <= 0 || height <= 0 || step < 3 || pitch < size_t(width) * size_t(step)) {
    error = "No picture to write.";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start.";
    return false;
  }
  std::string row(size_t(width) * 3, '\0');
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng could not write the picture.";
    return false;
  }
  png_set_write_fn(png, &out, &appendBytes, &flushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* p = pixels + size_t(y) * pitch;
    for (int32_t x = 0; x < width; ++x, p += step) {
      row[size_t(3 * x)] = char(p[0]);
      row[size_t(3 * x + 1)] = char(p[1]);
      row[size_t(3 * x + 2)] = char(p[2]);
    }
    png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace orv::tool
