#include "Other/CColor.h"

#include <algorithm>
#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/COrvMemAllocator.h"

namespace orv {
namespace {

constexpr int32_t kTableBytes = CColor::kEntries * 4;

// sRGB primaries with the D65 white point.
constexpr double kToXyz[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                                 {0.2126729, 0.7151522, 0.0721750},
                                 {0.0193339, 0.1191920, 0.9503041}};
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

struct CMatrix {
  double m[3][3];
};

// The exact inverse of kToXyz, so that a colour converted there and back is
// the colour again.
constexpr CMatrix invert(const double (&a)[3][3]) {
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  CMatrix r{};
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  return r;
}
constexpr CMatrix kToRgb = invert(kToXyz);

double toLinear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double toGamma(double c) {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

constexpr double kDelta = 6.0 / 29.0;
double labF(double t) {
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}
double labFInverse(double t) {
  return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

struct CLab {
  double l, a, b;
};

CLab rgbToLab(int32_t r, int32_t g, int32_t b) {
  const double lin[3] = {toLinear(std::clamp(r, 0, 255) / 255.0),
                         toLinear(std::clamp(g, 0, 255) / 255.0),
                         toLinear(std::clamp(b, 0, 255) / 255.0)};
  double f[3];
  for (int k = 0; k < 3; ++k)
    f[k] = labF((kToXyz[k][0] * lin[0] + kToXyz[k][1] * lin[1] + kToXyz[k][2] * lin[2]) / kWhite[k]);
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

// unit * 255, half away from zero, held to 0..255; NaN gives 0.
uint8_t toByte(double unit) {
  return uint8_t(std::clamp(CAttrValue::roundToInt(unit * 255), 0, 255));
}

void labToEntry(const CLab& lab, uint8_t* out) {
  const double fy = (lab.l + 16) / 116;
  const double xyz[3] = {kWhite[0] * labFInverse(fy + lab.a / 500), kWhite[1] * labFInverse(fy),
                         kWhite[2] * labFInverse(fy - lab.b / 200)};
  for (int k = 0; k < 3; ++k) {
    const double lin = kToRgb.m[k][0] * xyz[0] + kToRgb.m[k][1] * xyz[1] + kToRgb.m[k][2] * xyz[2];
    out[k] = toByte(toGamma(std::clamp(lin, 0.0, 1.0)));
  }
  out[3] = 255;
}

bool nearlyEqual(double a, double b) {
  return std::fabs(a - b) <= (std::fabs(a) + std::fabs(b)) * 2.2204461e-16;
}

struct CWhiteTable {
  uint8_t bytes[kTableBytes];
  constexpr CWhiteTable() : bytes() {
    for (uint8_t& b : bytes)
      b = 255;
  }
};
constexpr CWhiteTable kWhiteTable;

} // namespace

CColor::~CColor() {
  freeTable();
}

void CColor::freeTable() noexcept {
  if (mTable != nullptr)
    COrvMemAllocator::free(mTable);
  mTable = nullptr;
}

uint8_t* CColor::writableTable() noexcept {
  if (mTable == nullptr)
    mTable = static_cast<uint8_t*>(COrvMemAllocator::allocate(kTableBytes));
  return mTable;
}

uint8_t* CColor::rebuildTable(double opacityValue) noexcept {
  ++mChangeCounter;
  opacity = opacityValue;
  return writableTable();
}

void CColor::setShaded(int32_t r, int32_t g, int32_t b, double contrast, double opacityValue,
                       double brightnessOffset) noexcept {
  uint8_t* table = rebuildTable(opacityValue);
  CLab lab = rgbToLab(r, g, b);
  lab.l += brightnessOffset;
  const double exponent = (2 - 2 * contrast) * (2 - 2 * contrast);
  for (int32_t i = 0; i < kEntries; ++i) {
    const double factor = std::pow(std::max(i, 8) / 255.0, exponent);
    labToEntry({lab.l * factor, lab.a, lab.b}, table + 4 * i);
  }
}

void CColor::setLinear(int32_t r, int32_t g, int32_t b) noexcept {
  uint8_t* table = rebuildTable(1.0);
  const int32_t c[3] = {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
  for (int32_t i = 0; i < kEntries; ++i) {
    for (int k = 0; k < 3; ++k)
      table[4 * i + k] = uint8_t(c[k] * i / 255);
    table[4 * i + 3] = 255;
  }
}

const uint8_t* CColor::whiteTable() noexcept {
  return kWhiteTable.bytes;
}

const uint8_t* CColor::tableOrWhite() const noexcept {
  return mTable != nullptr ? mTable : whiteTable();
}

const uint8_t* CColor::entry(int32_t index) const noexcept {
  if (mTable == nullptr || index < 0 || index >= kEntries)
    return whiteTable();
  return mTable + 4 * index;
}

void CColor::rgbToHsv(double r, double g, double b, double& h, double& s, double& v) noexcept {
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  v = max;
  if (nearlyEqual(max, min)) {
    h = s = 0;
    return;
  }
  const double d = max - min;
  s = d / max;
  double hue;
  if (max == r)
    hue = (g - b) / d;
  else if (max == g)
    hue = (b - r) / d + 2;
  else
    hue = (r - g) / d + 4;
  hue /= 6;
  h = hue - std::floor(hue);
}

} // namespace orv
