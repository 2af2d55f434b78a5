// Sliders and scroll bars: the horizontal slider of "csurface" and the bars,
// tracks and arrows of "scroller".

#include <cmath>

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

// A single-layer image of w x h units.
template <typename Paint>
int32_t single(CArtSet& set, double w, double h, int slot, int sample, Paint paint) {
  CArtCanvas canvas(w, h);
  paint(canvas.cr());
  return set.addImage({{&canvas, slot, sample}});
}

void sliderKnob(cairo_t* cr, bool dragged) {
  roundedRect(cr, 0, 0, 12, 16, 2.5);
  setGrey(cr, 120);
  cairo_fill(cr);
  roundedRect(cr, 1, 1, 10, 14, 1.5);
  setVerticalRamp(cr, 1, 15, dragged ? 215 : 255, dragged ? 175 : 205);
  cairo_fill(cr);
  // The grip: three one-unit lines on whole units.
  setGrey(cr, 130);
  for (int i = 0; i < 3; ++i)
    cairo_rectangle(cr, 3 + 2 * i, 5, 1, 6);
  cairo_fill(cr);
}

// The slider's pit, a 16-unit bar 4 units high cut in three: the start
// cap (its first 4 units), the middle tile (8) and the end cap (the last 4).
void pit(cairo_t* cr, double shift) {
  cairo_translate(cr, -shift, 0);
  roundedRect(cr, 0, 0, 16, 4, 2);
  setGrey(cr, 255);
  cairo_fill(cr);
}

bool drawCsurface(CArtSet& set) {
  const int32_t first = set.imageCount();
  bool ok = single(set, 12, 16, 0, -1, [](cairo_t* cr) { sliderKnob(cr, false); }) >= 0;
  ok = ok && single(set, 12, 16, 0, -1, [](cairo_t* cr) { sliderKnob(cr, true); }) >= 0;
  ok = ok && single(set, 4, 4, 0, -1, [](cairo_t* cr) { pit(cr, 0); }) >= 0;
  ok = ok && single(set, 8, 4, 0, -1, [](cairo_t* cr) { pit(cr, 4); }) >= 0;
  ok = ok && single(set, 4, 4, 0, -1, [](cairo_t* cr) { pit(cr, 12); }) >= 0;
  // The knob's shadow: 2 units around the knob, a little lower.
  ok = ok && single(set, 16, 20, 0, -1, [](cairo_t* cr) {
    for (int i = 0; i < 4; ++i) {
      const double inset = i * 0.5;
      roundedRect(cr, inset, 1 + inset, 16 - 2 * inset, 19 - 2 * inset, 4.5 - inset);
      setGrey(cr, 0, 0.2);
      cairo_fill(cr);
    }
  }) >= 0;
  set.addRange("HSlider", first, first + 5);
  return ok;
}

// One piece of a scroll bar 10 units across: the fill in slot 0 and its
// edge in slot 1. The bar is drawn 12 units long and cut in three 4-unit
// parts: kind 2 (start cap) and 4 (start handle) its start, 0 (the body
// tile) its middle, 1 (end cap) and 3 (end handle) its end.
bool barPiece(CArtSet& set, bool vertical, int kind) {
  const double along = 4, w = vertical ? 10 : along, h = vertical ? along : 10;
  const double shift = kind == 0 ? 4 : kind == 1 || kind == 3 ? 8 : 0;
  CArtCanvas fill(w, h), edge(w, h);
  for (CArtCanvas* canvas : {&fill, &edge}) {
    cairo_t* cr = canvas->cr();
    if (vertical) {
      // Drawn along x, then swapped: x along, y across.
      cairo_matrix_t swap{0, 1, 1, 0, 0, 0};
      cairo_transform(cr, &swap);
    }
    cairo_translate(cr, -shift, 0);
    roundedRect(cr, 1, 2, 10, 6, 3);
    if (canvas == &edge) {
      roundedRect(cr, 2, 3, 8, 4, 2);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    setGrey(cr, 255);
    cairo_fill(cr);
    if (canvas == &fill && (kind == 3 || kind == 4)) {
      // A resize handle: two grooves across, on whole units.
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      const double gx = kind == 3 ? 8 : 2;
      cairo_rectangle(cr, gx, 4, 0.5, 2);
      cairo_rectangle(cr, gx + 1.5, 4, 0.5, 2);
      setGrey(cr, 0);
      cairo_fill(cr);
    }
  }
  return set.addImage({{&fill, 0, -1}, {&edge, 1, -1}}) >= 0;
}

bool arrow(CArtSet& set, const char* name, double degrees) {
  const int32_t index = single(set, 10, 10, 0, -1, [&](cairo_t* cr) {
    double x0, y0, x1, y1, x2, y2;
    polar(5, 5, 3, degrees, x0, y0);
    polar(5, 5, 3, degrees + 130, x1, y1);
    polar(5, 5, 3, degrees - 130, x2, y2);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
    setGrey(cr, 255);
    cairo_fill(cr);
  });
  set.addRange(name, index, index);
  return index >= 0;
}

bool drawScroller(CArtSet& set) {
  bool ok = true;
  for (const bool vertical : {false, true}) {
    const int32_t first = set.imageCount();
    for (int kind = 0; kind < 5 && ok; ++kind)
      ok = barPiece(set, vertical, kind);
    set.addRange(vertical ? "VBar" : "HBar", first, first + 4);
  }
  for (const bool vertical : {false, true}) {
    const int32_t index = single(set, 10, 10, 0, -1, [&](cairo_t* cr) {
      // The track: a groove along the middle.
      if (vertical)
        cairo_rectangle(cr, 4, 0, 2, 10);
      else
        cairo_rectangle(cr, 0, 4, 10, 2);
      setGrey(cr, 255, 0.35);
      cairo_fill(cr);
    });
    ok = ok && index >= 0;
    set.addRange(vertical ? "VTrack" : "HTrack", index, index);
  }
  ok = ok && arrow(set, "ArrowUp", 90) && arrow(set, "ArrowDown", -90) && arrow(set, "ArrowLeft", 180) &&
       arrow(set, "ArrowRight", 0);
  return ok;
}

} // namespace

void addSliderSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"csurface", &drawCsurface});
  sets.push_back({"scroller", &drawScroller});
}

} // namespace orv::art
