// The knobs' frames measured on the packed layers at scale 2: where the
// indicators point, how far the value arcs reach, and that the turning
// frames are one picture turned by whole degrees, repeating with the
// knurl's and the teeth's period.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Other/CImageSet.h"
#include "Products/ProductApplication.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A layer's grey x alpha and alpha over its whole extent, whether it is
// stored trimmed or not.
struct CPlane {
  int32_t width = 0, height = 0;
  std::vector<double> ink, alpha;

  double at(const std::vector<double>& v, double x, double y) const {
    // Bilinear at pixel centres; outside nothing.
    const double fx = x - 0.5, fy = y - 0.5;
    const int32_t x0 = int32_t(std::floor(fx)), y0 = int32_t(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    double sum = 0;
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx) {
        const int32_t px = x0 + dx, py = y0 + dy;
        if (px >= 0 && py >= 0 && px < width && py < height)
          sum += v[size_t(py) * width + px] * (dx ? tx : 1 - tx) * (dy ? ty : 1 - ty);
      }
    return sum;
  }
};

CPlane plane(const CImageLayerData& d) {
  CPlane p;
  p.width = d.width + d.fullWidth;
  p.height = d.height + d.fullHeight;
  p.ink.assign(size_t(p.width) * p.height, 0);
  p.alpha.assign(size_t(p.width) * p.height, 0);
  EXPECT_EQ(d.format, 2);
  for (int32_t y = 0; y < d.height; ++y)
    for (int32_t x = 0; x < d.width; ++x) {
      const uint8_t* s = d.pixels.data() + (size_t(y) * d.width + x) * 2;
      const size_t i = size_t(y + d.yOffset) * p.width + x + d.xOffset;
      p.alpha[i] = s[1] / 255.0;
      p.ink[i] = s[0] / 255.0 * s[1] / 255.0;
    }
  return p;
}

// The plane's ink averaged over 3 x 3 pixels: turning by a fraction of a
// pixel then moves a ridge rather than changing its anti-aliasing.
CPlane blurred(const CPlane& p) {
  CPlane out = p;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      double sum = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t px = std::clamp(x + dx, 0, p.width - 1), py = std::clamp(y + dy, 0, p.height - 1);
          sum += p.ink[size_t(py) * p.width + px];
        }
      out.ink[size_t(y) * p.width + x] = sum / 9;
    }
  return out;
}

// a - b in degrees, within -180 to 180.
double angleDifference(double a, double b) {
  return std::remainder(a - b, 360.0);
}

// Angle of a pixel centre seen from (cx, cy), degrees, y up.
double angleOf(double x, double y, double cx, double cy) {
  return std::atan2(cy - y, x - cx) * 180 / kPi;
}

// Pearson correlation of a's ink with b's ink turned by degrees (clockwise
// positive) about (cx, cy), over the annulus r0 to r1 (pixels).
double correlation(const CPlane& a, const CPlane& b, double degrees, double cx, double cy, double r0, double r1) {
  const double t = degrees * kPi / 180;
  std::vector<double> u, v;
  for (int32_t y = 0; y < a.height; ++y)
    for (int32_t x = 0; x < a.width; ++x) {
      const double px = x + 0.5 - cx, py = y + 0.5 - cy, r = std::hypot(px, py);
      if (r < r0 || r > r1)
        continue;
      // b turned clockwise by t (y down): sample b at the point turned back.
      const double sx = cx + px * std::cos(t) + py * std::sin(t);
      const double sy = cy - px * std::sin(t) + py * std::cos(t);
      u.push_back(a.ink[size_t(y) * a.width + x]);
      v.push_back(b.at(b.ink, sx, sy));
    }
  double mu = 0, mv = 0;
  for (size_t i = 0; i < u.size(); ++i)
    mu += u[i], mv += v[i];
  mu /= double(u.size());
  mv /= double(v.size());
  double suv = 0, suu = 0, svv = 0;
  for (size_t i = 0; i < u.size(); ++i) {
    suv += (u[i] - mu) * (v[i] - mv);
    suu += (u[i] - mu) * (u[i] - mu);
    svv += (v[i] - mv) * (v[i] - mv);
  }
  return suv / std::sqrt(suu * svv);
}

class ProductKnobArtTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(test::startProductApplication(), nullptr); }
  void TearDown() override { test::stopProductApplication(); }

  static const CImageSet& set(const char* name) {
    const auto* object = dynamic_cast<CImageSetObject*>(
        CObject::getSharedRoot()->findObject(CString("shared::is.", CString(name))));
    EXPECT_NE(object, nullptr) << name;
    return object->getImageSet();
  }
  // The first layer of image k of a range.
  static CPlane frame(const char* setName, const char* range, int32_t k) {
    const CImageSet& s = set(setName);
    int32_t first = 0, last = -1;
    EXPECT_TRUE(s.names.lookup(CString(range), first, last)) << range;
    EXPECT_LE(first + k, last) << range;
    return blurred(plane(s.image(first + k)->layer(0)->data));
  }
};

// Rotation centres in master pixels.
constexpr double kKnob4X = 74, kKnob4Y = 2 * 74 * 0.4527027027027027;
constexpr double kKnob3X = 88, kKnob3Y = 2 * 88 * 0.4;

TEST_F(ProductKnobArtTest, IndicatorsPointAtTheirValuesAngle) {
  const struct {
    const char* set;
    const char* range;
    double cx, cy;
  } knobs[] = {{"knob4", "Indicator", kKnob4X, kKnob4Y}, {"knob3", "KnobPointer", kKnob3X, kKnob3Y}};
  for (const auto& knob : knobs)
    for (const auto& [k, expected] : {std::pair{0, 225.0}, {135, 90.0}, {270, -45.0}, {45, 180.0}}) {
      const CPlane p = frame(knob.set, knob.range, k);
      double sx = 0, sy = 0, sum = 0;
      for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
          const double a = p.alpha[size_t(y) * p.width + x];
          sx += a * (x + 0.5), sy += a * (y + 0.5), sum += a;
        }
      ASSERT_GT(sum, 0) << knob.set << " frame " << k;
      EXPECT_NEAR(angleDifference(angleOf(sx / sum, sy / sum, knob.cx, knob.cy), expected), 0, 1.0)
          << knob.set << " frame " << k;
    }
}

TEST_F(ProductKnobArtTest, ValueArcFrameKSpansTwoKDegrees) {
  for (const int32_t k : {0, 1, 30, 67, 100, 135}) {
    const CPlane p = frame("knob4", "LED", k);
    double span = -1;
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) {
        if (p.alpha[size_t(y) * p.width + x] < 0.5)
          continue;
        // Travel from the start, clockwise: 0 at 225 degrees.
        const double t = std::fmod(225 - angleOf(x + 0.5, y + 0.5, kKnob4X, kKnob4Y) + 720, 360);
        EXPECT_LE(t, 270 + 1.0) << "frame " << k << " outside the travel";
        span = std::max(span, t);
      }
    if (k == 0)
      EXPECT_LT(span, 0) << "frame 0 is empty";
    else
      EXPECT_NEAR(span, 2 * k, 1.5) << "frame " << k;
  }
}

TEST_F(ProductKnobArtTest, TurningFramesAreFrameZeroTurnedAndRepeatWithTheirPeriod) {
  const struct {
    const char* set;
    const char* range;
    int32_t frames;
    double cx, cy, r0, r1; // the ridged ring, pixels
  } knobs[] = {{"knob4", "Base", 10, kKnob4X, kKnob4Y, 2 * 16.5, 2 * 19.0},
               {"knob3", "KnobTeeth", 12, kKnob3X, kKnob3Y, 2 * 16.0, 2 * 19.0}};
  for (const auto& knob : knobs) {
    SCOPED_TRACE(knob.set);
    const CPlane zero = frame(knob.set, knob.range, 0);
    for (int32_t k = 1; k < knob.frames; ++k) {
      const CPlane turned = frame(knob.set, knob.range, k);
      EXPECT_GT(correlation(zero, turned, -k, knob.cx, knob.cy, knob.r0, knob.r1), 0.99) << "frame " << k;
    }
    // The measure tells frames apart: half a period off matches badly.
    const CPlane half = frame(knob.set, knob.range, knob.frames / 2);
    EXPECT_LT(correlation(zero, half, 0, knob.cx, knob.cy, knob.r0, knob.r1), 0.5);
    // One period on, frame 0 is itself.
    EXPECT_GT(correlation(zero, zero, knob.frames, knob.cx, knob.cy, knob.r0, knob.r1), 0.99);
  }
}

// The frame a layered knob draws for its ten-frame base at value v, as the
// knob chooses it: the turn in whole degrees t, then frame ((t + 45) mod 10)
// of ten, rounded half away from zero.
int32_t baseFrame(double v, int32_t frames) {
  const double t = std::round(v * 270);
  const double k = std::fmod(t + 45, 10) / 9.0;
  return int32_t(std::round((frames - 1) * std::clamp(k, 0.0, 1.0)));
}

TEST_F(ProductKnobArtTest, TheBaseShowsTheKnobsTurnAtEveryValue) {
  int32_t first = 0, last = -1;
  ASSERT_TRUE(set("knob4").names.lookup(CString("Base"), first, last));
  const int32_t frames = last - first + 1;
  ASSERT_EQ(frames, 10);
  EXPECT_EQ(baseFrame(0, frames), 5);
  EXPECT_EQ(baseFrame(1 / 270.0, frames), 6);
  EXPECT_EQ(baseFrame(0.5, frames), 0);
  EXPECT_EQ(baseFrame(1, frames), 5);
  // The frame chosen at value v is the knurl turned by the knob's turn t
  // (plus the fixed 5 degrees of value 0): frame 0 turned t + 5 degrees.
  const CPlane zero = frame("knob4", "Base", 0);
  for (const double v : {0.0, 1 / 270.0, 0.25, 0.5, 0.73, 1.0}) {
    const double t = std::round(v * 270);
    const CPlane shown = frame("knob4", "Base", baseFrame(v, frames));
    EXPECT_GT(correlation(zero, shown, -(t + 5), kKnob4X, kKnob4Y, 2 * 16.5, 2 * 19.0), 0.99) << "v " << v;
  }
}

} // namespace
} // namespace orv
