// The colour picker: the saturation and value square's two gradients and
// its marker, the hue strip (in colour) and the hue marker.

#include <cmath>

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

// The hue's colour: six sectors (red, yellow, green, cyan, blue, magenta)
// with linear ramps between them; 1 is red again.
void hueToRgb(double h, double& r, double& g, double& b) {
  const double x = std::fmod(h, 1.0) * 6;
  const int sector = int(x);
  const double f = x - sector;
  switch (sector) {
    case 0: r = 1, g = f, b = 0; break;
    case 1: r = 1 - f, g = 1, b = 0; break;
    case 2: r = 0, g = 1, b = f; break;
    case 3: r = 0, g = 1 - f, b = 1; break;
    case 4: r = f, g = 0, b = 1; break;
    default: r = 1, g = 0, b = 1 - f; break;
  }
}

template <typename Paint>
bool single(CArtSet& set, const char* name, double w, double h, bool colour, Paint paint) {
  CArtCanvas canvas(w, h);
  paint(canvas.cr());
  const int32_t index = set.addImage({{&canvas, 0, -1, colour}});
  set.addRange(name, index, index);
  return index >= 0;
}

bool drawColorPicker(CArtSet& set) {
  // White over the hue at saturation 0 (left), nothing at 1 (right).
  bool ok = single(set, "GradWhite", 256, 256, false, [](cairo_t* cr) {
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 256, 0);
    cairo_pattern_add_color_stop_rgba(ramp, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(ramp, 1, 1, 1, 1, 0);
    cairo_set_source(cr, ramp);
    cairo_pattern_destroy(ramp);
    cairo_paint(cr);
  });
  // Black over both at value 0 (bottom), nothing at 1 (top).
  ok = ok && single(set, "GradBlack", 256, 256, false, [](cairo_t* cr) {
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 0, 0, 256);
    cairo_pattern_add_color_stop_rgba(ramp, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(ramp, 1, 0, 0, 0, 1);
    cairo_set_source(cr, ramp);
    cairo_pattern_destroy(ramp);
    cairo_paint(cr);
  });
  // A ring centred at (15, 15): dark outside, light inside.
  ok = ok && single(set, "GradSelector", 30, 30, false, [](cairo_t* cr) {
    cairo_set_line_width(cr, 3);
    cairo_arc(cr, 15, 15, 6, 0, 2 * M_PI);
    setGrey(cr, 0, 0.6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, 15, 15, 6, 0, 2 * M_PI);
    setGrey(cr, 255);
    cairo_stroke(cr);
  });
  // The hue strip: hue 1 at the top to 0 at the bottom, one pixel row each.
  ok = ok && single(set, "Spectrum", 32, 256, true, [](cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    const int rows = int(256 * CArtCanvas::scale());
    for (int y = 0; y < rows; ++y) {
      double r, g, b;
      hueToRgb(1 - (y + 0.5) / rows, r, g, b);
      cairo_set_source_rgb(cr, r, g, b);
      cairo_rectangle(cr, 0, y, 32 * CArtCanvas::scale(), 1);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  });
  // The hue marker, placed at the strip's top with its mark at its middle
  // (y 256): two arrows pointing in and a hollow bar between them.
  ok = ok && single(set, "SpectrumSelector", 32, 512, false, [](cairo_t* cr) {
    setGrey(cr, 255);
    cairo_move_to(cr, 0, 252);
    cairo_line_to(cr, 5, 256);
    cairo_line_to(cr, 0, 260);
    cairo_close_path(cr);
    cairo_move_to(cr, 32, 252);
    cairo_line_to(cr, 27, 256);
    cairo_line_to(cr, 32, 260);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 5.5, 254.5, 21, 3);
    cairo_stroke(cr);
  });
  return ok;
}

} // namespace

void addPickerSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"colorpicker", &drawColorPicker});
}

} // namespace orv::art
