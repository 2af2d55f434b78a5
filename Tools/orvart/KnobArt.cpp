// Knobs: "knob4" (74 x 74 units, the layered style marked by "BG"),
// "knob3" (88 x 88, marked by "KnobTeeth") and the label backgrounds.
// Frames that turn are drawn turned, never resampled.

#include <cmath>

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

// Colour slots of a knob's layers.
constexpr int kBody = 0, kIndicator = 1, kSwatch = 2, kMarks = 3, kGlow = 4;

struct CKnobGeometry {
  double side, cx, cy;
};
constexpr CKnobGeometry kKnob4{74, 37, 74 * 0.4527027027027027};
constexpr CKnobGeometry kKnob3{88, 44, 88 * 0.4};

// Adds one image of one layer drawn by paint; returns its index (-1 on failure).
template <typename Paint>
int32_t add(CArtSet& set, const CKnobGeometry& g, int slot, Paint paint) {
  CArtCanvas canvas(g.side, g.side);
  paint(canvas.cr());
  return set.addImage({{&canvas, slot, -1}});
}

template <typename Paint>
bool addRange(CArtSet& set, const char* name, int32_t count, const CKnobGeometry& g, int slot, Paint paint) {
  const int32_t first = set.imageCount();
  for (int32_t k = 0; k < count; ++k)
    if (add(set, g, slot, [&](cairo_t* cr) { paint(cr, k); }) < 0)
      return false;
  set.addRange(name, first, first + count - 1);
  return true;
}

void radialLine(cairo_t* cr, double cx, double cy, double r0, double r1, double degrees) {
  double x0, y0, x1, y1;
  polar(cx, cy, r0, degrees, x0, y0);
  polar(cx, cy, r1, degrees, x1, y1);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

void disc(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

// A soft round shadow: discs stacked outwards with falling alpha.
void softDisc(cairo_t* cr, double cx, double cy, double r, double spread, double alpha) {
  const int steps = 8;
  for (int i = steps; i >= 1; --i) {
    disc(cr, cx, cy, r + spread * i / steps);
    setGrey(cr, 0, alpha / steps);
    cairo_fill(cr);
  }
}

bool drawKnob4(CArtSet& set) {
  const CKnobGeometry& g = kKnob4;
  const double body = 19, led = 26;
  // The static parts: the shadow, the value arc's track and the body.
  bool ok = addRange(set, "BG", 1, g, kBody, [&](cairo_t* cr, int32_t) {
    softDisc(cr, g.cx, g.cy + 1, body, 4, 0.6);
    cairo_set_line_width(cr, 3);
    arcPath(cr, g.cx, g.cy, led, valueAngle(0), valueAngle(1));
    setGrey(cr, 70);
    cairo_stroke(cr);
    disc(cr, g.cx, g.cy, body);
    setVerticalRamp(cr, g.cy - body, g.cy + body, 235, 160);
    cairo_fill(cr);
  });
  // The knurl alone, so that it turns without its light: 36 ridges (a
  // period of 10 degrees), frame k turned k degrees clockwise.
  ok = ok && addRange(set, "Base", 10, g, kBody, [&](cairo_t* cr, int32_t k) {
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < 36; ++i)
      radialLine(cr, g.cx, g.cy, body - 2.5, body, 90.0 + 10 * i - k);
    setGrey(cr, 110);
    cairo_stroke(cr);
  });
  ok = ok && addRange(set, "Indicator", 271, g, kIndicator, [&](cairo_t* cr, int32_t k) {
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    radialLine(cr, g.cx, g.cy, 5, 15, valueAngle(k / 270.0));
    setGrey(cr, 255);
    cairo_stroke(cr);
  });
  // The value arc from the start to 225 - 2k degrees; frame 0 is empty.
  ok = ok && addRange(set, "LED", 136, g, kSwatch, [&](cairo_t* cr, int32_t k) {
    if (k == 0)
      return;
    cairo_set_line_width(cr, 3);
    arcPath(cr, g.cx, g.cy, led, valueAngle(0), valueAngle(2 * k / 270.0));
    setGrey(cr, 255);
    cairo_stroke(cr);
  });
  ok = ok && addRange(set, "Color", 1, g, kSwatch, [&](cairo_t* cr, int32_t) {
    disc(cr, g.cx, g.cy, 12);
    setVerticalRamp(cr, g.cy - 12, g.cy + 12, 255, 190);
    cairo_fill(cr);
  });
  ok = ok && addRange(set, "ColorHover", 1, g, kGlow, [&](cairo_t* cr, int32_t) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(g.cx, g.cy, body - 1, g.cx, g.cy, body + 6);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_pattern_destroy(glow);
    disc(cr, g.cx, g.cy, body + 6);
    cairo_fill(cr);
  });
  // Eleven scale marks; the zero mark is a dot at the centre that the knob
  // places on its outer circle.
  ok = ok && addRange(set, "Hairline", 1, g, kMarks, [&](cairo_t* cr, int32_t) {
    cairo_set_line_width(cr, 1);
    for (int i = 0; i <= 10; ++i)
      radialLine(cr, g.cx, g.cy, 30, 33, valueAngle(i / 10.0));
    setGrey(cr, 255);
    cairo_stroke(cr);
  });
  ok = ok && addRange(set, "HairlineZero", 1, g, kMarks, [&](cairo_t* cr, int32_t) {
    disc(cr, g.cx, g.cy, 1.5);
    setGrey(cr, 255);
    cairo_fill(cr);
  });
  return ok;
}

bool drawKnob3(CArtSet& set) {
  const CKnobGeometry& g = kKnob3;
  const double body = 16.5, teeth = 19;
  bool ok = addRange(set, "KnobStatic", 1, g, kBody, [&](cairo_t* cr, int32_t) {
    softDisc(cr, g.cx, g.cy + 1.5, teeth, 5, 0.6);
    disc(cr, g.cx, g.cy, body);
    setVerticalRamp(cr, g.cy - body, g.cy + body, 230, 150);
    cairo_fill(cr);
  });
  // 30 teeth (a period of 12 degrees), frame k turned k degrees clockwise.
  ok = ok && addRange(set, "KnobTeeth", 12, g, kBody, [&](cairo_t* cr, int32_t k) {
    for (int i = 0; i < 30; ++i) {
      const double a = 90.0 + 12 * i - k;
      double x0, y0, x1, y1, x2, y2, x3, y3;
      polar(g.cx, g.cy, body - 0.5, a - 4.5, x0, y0);
      polar(g.cx, g.cy, teeth, a - 2.5, x1, y1);
      polar(g.cx, g.cy, teeth, a + 2.5, x2, y2);
      polar(g.cx, g.cy, body - 0.5, a + 4.5, x3, y3);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
      cairo_line_to(cr, x2, y2);
      cairo_line_to(cr, x3, y3);
      cairo_close_path(cr);
    }
    setGrey(cr, 190);
    cairo_fill(cr);
  });
  ok = ok && addRange(set, "KnobPointer", 271, g, kSwatch, [&](cairo_t* cr, int32_t k) {
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    radialLine(cr, g.cx, g.cy, 4, 14.5, valueAngle(k / 270.0));
    setGrey(cr, 255);
    cairo_stroke(cr);
  });
  ok = ok && addRange(set, "KnobStaticColor", 1, g, kSwatch, [&](cairo_t* cr, int32_t) {
    cairo_set_line_width(cr, 1);
    disc(cr, g.cx, g.cy, 12.5);
    setGrey(cr, 200, 0.7);
    cairo_stroke(cr);
  });
  ok = ok && addRange(set, "KnobLight", 1, g, kBody, [&](cairo_t* cr, int32_t) {
    cairo_pattern_t* light = cairo_pattern_create_radial(g.cx - 5, g.cy - 7, 0, g.cx, g.cy, body);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0);
    cairo_set_source(cr, light);
    cairo_pattern_destroy(light);
    disc(cr, g.cx, g.cy, body);
    cairo_fill(cr);
  });
  return ok;
}

// The label backgrounds behind a knob: the ring of its scale and the
// read-out's field below.
void labelBackground(cairo_t* cr, const CKnobGeometry& g, double ring, double fieldY) {
  cairo_set_line_width(cr, 6);
  arcPath(cr, g.cx, g.cy, ring, valueAngle(0) + 8, valueAngle(1) - 8);
  setGrey(cr, 255, 0.18);
  cairo_stroke(cr);
  roundedRect(cr, g.cx - 26, fieldY, 52, 18, 3);
  setGrey(cr, 255, 0.25);
  cairo_fill(cr);
}

bool drawKnobLabels(CArtSet& set) {
  bool ok = addRange(set, "LabelBG", 1, kKnob4, kBody,
                     [](cairo_t* cr, int32_t) { labelBackground(cr, kKnob4, 31.5, 56); });
  return ok && addRange(set, "LabelBG88", 1, kKnob3, kBody,
                        [](cairo_t* cr, int32_t) { labelBackground(cr, kKnob3, 28, 70); });
}

} // namespace

void addKnobSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"knob3", &drawKnob3});
  sets.push_back({"knob4", &drawKnob4});
  sets.push_back({"knoblabels", &drawKnobLabels});
}

} // namespace orv::art
