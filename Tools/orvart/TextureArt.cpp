// Textures and shadows: the panels' tile, the soft and the hard shadow
// frames and the knobs' shadows.

#include <cmath>
#include <cstdint>

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

// A fine grain that tiles: a fixed pseudo-random sequence (the same every
// run), drawn as faint one-pixel specks whose pattern wraps at the edges.
bool drawTexture(CArtSet& set) {
  CArtCanvas canvas(64, 64);
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  uint32_t state = 0x2545F491u;
  const int side = int(64 * CArtCanvas::scale());
  for (int i = 0; i < side * side / 6; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const int x = int(state % uint32_t(side)), y = int((state >> 12) % uint32_t(side));
    const bool light = (state >> 30) & 1;
    setGrey(cr, light ? 255 : 0, 0.05 + 0.05 * ((state >> 28) & 3));
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  const int32_t index = set.addImage({{&canvas, 0, -1}});
  set.addRange("Texture", index, index);
  return index >= 0;
}

// A knob's shadow: a soft disc under the knob's body, a little lower, on
// the knob's extent and centre.
bool knobShadow(CArtSet& set, const char* name, double side, double cy, double radius) {
  CArtCanvas canvas(side, side);
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* shade = cairo_pattern_create_radial(side / 2, cy + 2, radius * 0.6, side / 2, cy + 2, radius + 6);
  cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.7);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0);
  cairo_set_source(cr, shade);
  cairo_pattern_destroy(shade);
  cairo_arc(cr, side / 2, cy + 2, radius + 6, 0, 2 * M_PI);
  cairo_fill(cr);
  const int32_t index = set.addImage({{&canvas, 0, -1}});
  set.addRange(name, index, index);
  return index >= 0;
}

} // namespace

void addTextureSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"shadow", [](CArtSet& s) { return addNineFrame(s, "Shadow", {0, 255, -1, -1, -1, 1.0, 4}); }});
  sets.push_back({"shadowhard", [](CArtSet& s) { return addNineFrame(s, "Shadow", {1, 255, -1, -1, -1, 1.0, 1}); }});
  sets.push_back({"shadowknob", [](CArtSet& s) {
                    return knobShadow(s, "Knob74", 74, 74 * 0.4527027027027027, 19) &&
                           knobShadow(s, "Knob88", 88, 88 * 0.4, 19);
                  }});
  sets.push_back({"texture", &drawTexture});
}

} // namespace orv::art
