#pragma once

// The helper layer of the art: unit snapping, value angles, arcs, shading
// ramps and the nine-piece frame. Coordinates are units (the canvas scales
// them to the master's pixels); angles are degrees counter-clockwise from
// the x axis, y up, as a knob's travel is described.

#include <cairo.h>

#include <string>

namespace orv::art {

class CArtSet;

// The centre of a line of odd width (in units) on whole unit u, so that a
// one-unit line covers whole pixels.
double onUnit(double u);
// The angle of value v on a knob's travel: 225 degrees at 0, clockwise to
// -45 degrees at 1.
double valueAngle(double v);
// A point at angle degrees and radius r from (cx, cy).
void polar(double cx, double cy, double r, double degrees, double& x, double& y);

void setGrey(cairo_t* cr, int grey, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// An arc path from degrees a to b (either direction, the shorter way as
// given: a > b runs clockwise).
void arcPath(cairo_t* cr, double cx, double cy, double r, double a, double b);
// A vertical ramp from grey top to grey bottom between y0 and y1 as the
// source.
void setVerticalRamp(cairo_t* cr, double y0, double y1, int top, int bottom, double alpha = 1.0);
// Draws a path built by draw mirrored left to right within width w.
void mirrored(cairo_t* cr, double w);

// A nine-piece frame: corners and edges of 4 units, drawn whole on a
// 12 x 12 canvas and cut into the frame's image order (bottom, left, right,
// top edge; bottom-left, bottom-right, top-left, top-right corner; centre).
struct CFrameStyle {
  double radius = 3;      // outer corner radius
  int fill = 230;         // the fill's grey; also image 5's sample value
  int border = 140;       // the one-unit border's grey, -1 for none
  int light = -1;         // a highlight one unit inside the top edge, -1 for none
  int dark = -1;          // an inner shade along the top edge (a well), -1 for none
  double fillAlpha = 1.0; // the fill's opacity in the pieces
  double soft = 0;        // a soft edge (shadow) this many units wide
};
// Adds the nine images and the range name over them; false when a PNG
// cannot be written.
bool addNineFrame(CArtSet& set, const std::string& range, const CFrameStyle& style);

} // namespace orv::art
