// The logo and the product cards, in their own colours. Their text is set
// with cairo's FreeType face made from the DejaVu file itself (no
// fontconfig), so that the same file always gives the same pixels.

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

// The bold DejaVu face, opened once for the run.
class CLogoFace {
public:
  CLogoFace() {
    const std::string path = std::string(ORVART_DEJAVU_DIR) + "/DejaVuSans-Bold.ttf";
    if (FT_Init_FreeType(&mLibrary) == 0 && FT_New_Face(mLibrary, path.c_str(), 0, &mFace) == 0)
      face = cairo_ft_font_face_create_for_ft_face(mFace, 0);
  }
  ~CLogoFace() {
    if (face != nullptr)
      cairo_font_face_destroy(face);
    if (mFace != nullptr)
      FT_Done_Face(mFace);
    if (mLibrary != nullptr)
      FT_Done_FreeType(mLibrary);
  }
  cairo_font_face_t* face = nullptr;

private:
  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
};

// Sets text with its left end at x on the baseline y, size in units.
void text(cairo_t* cr, cairo_font_face_t* face, const char* words, double x, double y, double size) {
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, words);
}

// Three arcs opening to the right: an echo going out.
void echoMark(cairo_t* cr, double x, double y, double size) {
  cairo_set_line_width(cr, size * 0.12);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    const double r = size * (0.2 + 0.15 * i);
    cairo_new_sub_path(cr);
    arcPath(cr, x, y, r, 50, -50);
    cairo_stroke(cr);
  }
  cairo_arc(cr, x, y, size * 0.09, 0, 2 * M_PI);
  cairo_fill(cr);
}

void logo(cairo_t* cr, cairo_font_face_t* face, bool colour) {
  if (colour)
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.16);
  else
    setGrey(cr, 255);
  echoMark(cr, 4, 10, 18);
  if (colour) {
    cairo_pattern_t* ramp = cairo_pattern_create_linear(0, 3, 0, 17);
    cairo_pattern_add_color_stop_rgb(ramp, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(ramp, 1, 0.78, 0.8, 0.84);
    cairo_set_source(cr, ramp);
    cairo_pattern_destroy(ramp);
  }
  text(cr, face, "Orvalis", 19, 15.5, 15);
}

// A card: a dark panel, its title and a picture of the feature.
template <typename Picture>
bool card(CArtSet& set, cairo_font_face_t* face, const char* name, const char* title, Picture picture) {
  CArtCanvas canvas(200, 120);
  cairo_t* cr = canvas.cr();
  roundedRect(cr, 0, 0, 200, 120, 6);
  cairo_pattern_t* back = cairo_pattern_create_linear(0, 0, 0, 120);
  cairo_pattern_add_color_stop_rgb(back, 0, 0.17, 0.2, 0.25);
  cairo_pattern_add_color_stop_rgb(back, 1, 0.09, 0.1, 0.13);
  cairo_set_source(cr, back);
  cairo_pattern_destroy(back);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.9);
  text(cr, face, title, 12, 24, 13);
  cairo_save(cr);
  cairo_rectangle(cr, 12, 36, 176, 72);
  cairo_clip(cr);
  picture(cr);
  cairo_restore(cr);
  const int32_t index = set.addImage({{&canvas, 0, -1, true}});
  set.addRange(name, index, index);
  return index >= 0;
}

bool drawOrvalis(CArtSet& set) {
  CLogoFace face;
  if (face.face == nullptr)
    return false;
  bool ok = true;
  for (const bool colour : {true, false}) {
    CArtCanvas canvas(96, 20);
    logo(canvas.cr(), face.face, colour);
    const int32_t index = set.addImage({{&canvas, 0, -1, colour}});
    set.addRange(colour ? "Logo" : "LogoMono", index, index);
    ok = ok && index >= 0;
  }
  return ok;
}

bool drawScreenshots(CArtSet& set) {
  CLogoFace face;
  if (face.face == nullptr)
    return false;
  // Echoes: taps falling in level, in time with the beat.
  bool ok = card(set, face.face, "CardEcho", "Tempo echoes", [](cairo_t* cr) {
    for (int i = 0; i < 8; ++i) {
      const double h = 64 * std::pow(0.72, i);
      cairo_rectangle(cr, 18 + 21 * i, 104 - h, 8, h);
    }
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.16);
    cairo_fill(cr);
  });
  // The filter: a resonant low-pass curve.
  ok = ok && card(set, face.face, "CardFilter", "Filter and drive", [](cairo_t* cr) {
    cairo_set_line_width(cr, 2.5);
    for (int x = 0; x <= 176; ++x) {
      const double f = x / 120.0, q = 4;
      const double level = 1 / std::sqrt(std::pow(1 - f * f, 2) + f * f / (q * q));
      const double y = 90 - 22 * std::log2(std::max(level, 0.05));
      x == 0 ? cairo_move_to(cr, 12 + x, y) : cairo_line_to(cr, 12 + x, y);
    }
    cairo_set_source_rgb(cr, 0.36, 0.7, 0.95);
    cairo_stroke(cr);
  });
  // The tremolo: a level wave over time.
  ok = ok && card(set, face.face, "CardTremolo", "Tremolo", [](cairo_t* cr) {
    cairo_set_line_width(cr, 2.5);
    for (int x = 0; x <= 176; ++x) {
      const double y = 72 - 26 * std::sin(x / 176.0 * 6 * M_PI);
      x == 0 ? cairo_move_to(cr, 12 + x, y) : cairo_line_to(cr, 12 + x, y);
    }
    cairo_set_source_rgb(cr, 0.55, 0.85, 0.45);
    cairo_stroke(cr);
  });
  return ok;
}

} // namespace

void addLogoSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"orvalis", &drawOrvalis});
  sets.push_back({"screenshots", &drawScreenshots});
}

} // namespace orv::art
