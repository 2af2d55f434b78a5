#include "ArtShapes.h"

#include <cmath>
#include <algorithm>
#include <vector>

#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPiece = 4;

// (column, row) of each frame image, in the frame's image order.
constexpr int kPieceCell[9][2] = {{1, 2}, {0, 1}, {2, 1}, {1, 0}, {0, 2}, {2, 2}, {0, 0}, {2, 0}, {1, 1}};

} // namespace

double onUnit(double u) {
  return std::floor(u) + 0.5;
}

double valueAngle(double v) {
  return 225.0 - 270.0 * v;
}

void polar(double cx, double cy, double r, double degrees, double& x, double& y) {
  const double a = degrees * kPi / 180;
  x = cx + r * std::cos(a);
  y = cy - r * std::sin(a);
}

void setGrey(cairo_t* cr, int grey, double alpha) {
  const double g = grey / 255.0;
  cairo_set_source_rgba(cr, g, g, g, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void arcPath(cairo_t* cr, double cx, double cy, double r, double a, double b) {
  // Cairo's angles grow clockwise on screen (y down): ours negated.
  if (a > b)
    cairo_arc(cr, cx, cy, r, -a * kPi / 180, -b * kPi / 180);
  else
    cairo_arc_negative(cr, cx, cy, r, -a * kPi / 180, -b * kPi / 180);
}

void setVerticalRamp(cairo_t* cr, double y0, double y1, int top, int bottom, double alpha) {
  cairo_pattern_t* ramp = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(ramp, 0, top / 255.0, top / 255.0, top / 255.0, alpha);
  cairo_pattern_add_color_stop_rgba(ramp, 1, bottom / 255.0, bottom / 255.0, bottom / 255.0, alpha);
  cairo_set_source(cr, ramp);
  cairo_pattern_destroy(ramp);
}

void mirrored(cairo_t* cr, double w) {
  cairo_translate(cr, w, 0);
  cairo_scale(cr, -1, 1);
}

bool addNineFrame(CArtSet& set, const std::string& range, const CFrameStyle& s) {
  constexpr double kSide = 3 * kPiece;
  CArtCanvas whole(kSide, kSide);
  cairo_t* cr = whole.cr();
  if (s.soft > 0) {
    // A soft edge: rounded boxes stacked inwards, each adding to the alpha.
    const int steps = int(s.soft * 2);
    for (int i = 0; i < steps; ++i) {
      const double inset = i * s.soft / steps;
      roundedRect(cr, inset, inset, kSide - 2 * inset, kSide - 2 * inset, s.radius + s.soft - inset);
      setGrey(cr, s.fill, s.fillAlpha / steps);
      cairo_fill(cr);
    }
  } else {
    roundedRect(cr, 0, 0, kSide, kSide, s.radius);
    setGrey(cr, s.border >= 0 ? s.border : s.fill, s.border >= 0 ? 1.0 : s.fillAlpha);
    cairo_fill(cr);
    if (s.border >= 0) {
      roundedRect(cr, 1, 1, kSide - 2, kSide - 2, std::max(0.0, s.radius - 1));
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      setGrey(cr, s.fill, s.fillAlpha);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    if (s.light >= 0 || s.dark >= 0) {
      // A one-unit line inside the top edge, between the corners' curves.
      const double r = std::max(0.0, s.radius - 1);
      cairo_save(cr);
      roundedRect(cr, 1, 1, kSide - 2, kSide - 2, r);
      cairo_clip(cr);
      setGrey(cr, s.light >= 0 ? s.light : s.dark, 1.0);
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, 0, onUnit(1));
      cairo_line_to(cr, kSide, onUnit(1));
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  }
  const int32_t px = int32_t(kPiece * CArtCanvas::scale());
  const int32_t first = set.imageCount();
  for (int i = 0; i < 9; ++i) {
    CArtCanvas piece(kPiece, kPiece);
    whole.copyPixelsTo(piece, kPieceCell[i][0] * px, kPieceCell[i][1] * px);
    // Image 5 gives the frame's fill: its sample value is the fill's grey.
    if (set.addImage({{&piece, 0, i == 5 ? s.fill : -1}}) < 0)
      return false;
  }
  set.addRange(range, first, first + 8);
  return true;
}

} // namespace orv::art
