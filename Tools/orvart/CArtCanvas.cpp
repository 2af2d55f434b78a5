#include "CArtCanvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv::art {

namespace {

// A premultiplied channel back to straight, rounded.
uint8_t straight(uint32_t c, uint32_t a) {
  return a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

} // namespace

CArtCanvas::CArtCanvas(double widthUnits, double heightUnits)
    : mWidth(int32_t(std::lround(widthUnits * sScale))), mHeight(int32_t(std::lround(heightUnits * sScale))) {
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mWidth, mHeight);
  mCr = cairo_create(mSurface);
  cairo_scale(mCr, sScale, sScale);
  cairo_set_antialias(mCr, CAIRO_ANTIALIAS_GRAY);
}

CArtCanvas::~CArtCanvas() {
  cairo_destroy(mCr);
  cairo_surface_destroy(mSurface);
}

std::vector<uint8_t> CArtCanvas::greyAlpha() {
  cairo_surface_flush(mSurface);
  const uint8_t* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  std::vector<uint8_t> out(size_t(mWidth) * mHeight * 2);
  for (int32_t y = 0; y < mHeight; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int32_t x = 0; x < mWidth; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      // Grey art has r = g = b; the green channel stands for all three.
      out[(size_t(y) * mWidth + x) * 2] = straight((p >> 8) & 0xff, a);
      out[(size_t(y) * mWidth + x) * 2 + 1] = uint8_t(a);
    }
  }
  return out;
}

std::vector<uint8_t> CArtCanvas::bgra() {
  cairo_surface_flush(mSurface);
  const uint8_t* data = cairo_image_surface_get_data(mSurface);
  const int stride = cairo_image_surface_get_stride(mSurface);
  std::vector<uint8_t> out(size_t(mWidth) * mHeight * 4);
  for (int32_t y = 0; y < mHeight; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int32_t x = 0; x < mWidth; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      uint8_t* o = &out[(size_t(y) * mWidth + x) * 4];
      o[0] = straight(p & 0xff, a);
      o[1] = straight((p >> 8) & 0xff, a);
      o[2] = straight((p >> 16) & 0xff, a);
      o[3] = uint8_t(a);
    }
  }
  return out;
}

void CArtCanvas::copyPixelsTo(CArtCanvas& to, int32_t x, int32_t y) const {
  cairo_t* c = to.cr();
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(c, mSurface, -x, -y);
  cairo_paint(c);
  cairo_restore(c);
}

bool CArtCanvas::writePng(const std::string& path, bool colour, std::string& message) {
  const std::vector<uint8_t> pixels = colour ? bgra() : greyAlpha();
  const int channels = colour ? 4 : 2;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    message = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    message = path + ": libpng could not write the picture";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(mWidth), png_uint_32(mHeight), 8,
               colour ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  if (colour)
    png_set_bgr(png);
  for (int32_t y = 0; y < mHeight; ++y)
    png_write_row(png, &pixels[size_t(y) * mWidth * channels]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    message = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

} // namespace orv::art
