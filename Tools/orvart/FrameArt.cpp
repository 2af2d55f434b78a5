// Frames and buttons: the nine-piece frames of buttons, fields, panels and
// lists, and the small images of "button".

#include <cmath>

#include "ArtFamilies.h"
#include "ArtShapes.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace orv::art {

namespace {

// The grey of drawn shapes: the slot colour's full entry.
constexpr int kInk = 255;

bool frames(CArtSet& set, std::initializer_list<std::pair<const char*, CFrameStyle>> ranges) {
  for (const auto& [name, style] : ranges)
    if (!addNineFrame(set, name, style))
      return false;
  return true;
}

constexpr CFrameStyle kButton{3, 230, 130, 255, -1, 1.0, 0};
constexpr CFrameStyle kButtonPushed{3, 190, 110, -1, 150, 1.0, 0};
constexpr CFrameStyle kFlat{3, 230, -1, -1, -1, 1.0, 0};
constexpr CFrameStyle kFlatPushed{3, 185, -1, -1, -1, 1.0, 0};
constexpr CFrameStyle kPanel{3, 235, 180, -1, -1, 1.0, 0};
constexpr CFrameStyle kGroup{2, 255, 170, -1, -1, 1.0, 0};
constexpr CFrameStyle kWell{2, 90, 60, -1, 40, 1.0, 0};
constexpr CFrameStyle kField{2, 250, 120, -1, 210, 1.0, 0};
constexpr CFrameStyle kSquare{0, 235, 170, -1, -1, 1.0, 0};

// One image of one layer, drawn by paint on a canvas of w x h units.
template <typename Paint>
bool image(CArtSet& set, const char* name, double w, double h, Paint paint) {
  CArtCanvas canvas(w, h);
  setGrey(canvas.cr(), kInk);
  paint(canvas.cr());
  const int32_t index = set.addImage({{&canvas, 0, -1}});
  set.addRange(name, index, index);
  return index >= 0;
}

void chevron(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A mouse of 12 x 15 units: its outline, and the parts its buttons take.
void mouseOutline(cairo_t* cr) {
  cairo_set_line_width(cr, 1);
  roundedRect(cr, 1.5, 0.5, 9, 14, 4.5);
  cairo_move_to(cr, 1.5, onUnit(6));
  cairo_line_to(cr, 10.5, onUnit(6));
  cairo_move_to(cr, onUnit(6), 0.5);
  cairo_line_to(cr, onUnit(6), 6);
  cairo_stroke(cr);
}

void mouseButton(cairo_t* cr, bool left) {
  cairo_save(cr);
  if (!left)
    mirrored(cr, 12);
  cairo_move_to(cr, 6, 1);
  cairo_line_to(cr, 6, 6);
  cairo_line_to(cr, 2, 6);
  cairo_line_to(cr, 2, 5);
  cairo_arc(cr, 6, 5, 4, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A curved arrow of 11 x 10 units turning back to the left.
void undoArrow(cairo_t* cr) {
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 3, 3.5);
  cairo_line_to(cr, 6.5, 3.5);
  cairo_arc(cr, 6.5, 6, 2.5, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, 4, 8.5);
  cairo_stroke(cr);
  triangle(cr, 0.5, 3.5, 4, 0.5, 4, 6.5);
}

void gear(cairo_t* cr) {
  const double c = 6;
  for (int i = 0; i < 8; ++i) {
    double x0, y0, x1, y1, x2, y2, x3, y3;
    const double a = i * 45.0;
    polar(c, c, 4, a - 12, x0, y0);
    polar(c, c, 6, a - 9, x1, y1);
    polar(c, c, 6, a + 9, x2, y2);
    polar(c, c, 4, a + 12, x3, y3);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_arc(cr, c, c, 4.5, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, c, c, 2, 2 * M_PI, 0);
  cairo_fill(cr);
}

bool drawButton(CArtSet& set) {
  bool ok = image(set, "HR", 16, 1, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 16, 1);
    cairo_fill(cr);
  });
  ok = ok && image(set, "DynListArrow", 7, 4, [](cairo_t* cr) { triangle(cr, 0, 0, 7, 0, 3.5, 4); });
  ok = ok && image(set, "ArrowRight", 4, 7, [](cairo_t* cr) { triangle(cr, 0, 0, 4, 3.5, 0, 7); });
  ok = ok && image(set, "ArrowSm", 5, 3, [](cairo_t* cr) { triangle(cr, 0, 0, 5, 0, 2.5, 3); });
  ok = ok && image(set, "ListArrow", 9, 5, [](cairo_t* cr) { chevron(cr, 1, 1, 4.5, 4, 8, 1); });
  ok = ok && image(set, "Color", 12, 12, [](cairo_t* cr) {
    roundedRect(cr, 0, 0, 12, 12, 2);
    cairo_fill(cr);
  });
  ok = ok && image(set, "IconLMB", 12, 15, [](cairo_t* cr) {
    mouseOutline(cr);
    mouseButton(cr, true);
  });
  ok = ok && image(set, "IconLMBD", 12, 15, [](cairo_t* cr) {
    mouseOutline(cr);
    mouseButton(cr, true);
    // Two dots below: the double click.
    cairo_arc(cr, 4.5, 10, 1, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 7.5, 10, 1, 0, 2 * M_PI);
    cairo_fill(cr);
  });
  if (ok) {
    // The right-button mouse: the outline in slot 0, its button in slot 2.
    CArtCanvas outline(12, 15), button(12, 15);
    setGrey(outline.cr(), kInk);
    mouseOutline(outline.cr());
    setGrey(button.cr(), kInk);
    mouseButton(button.cr(), false);
    const int32_t index = set.addImage({{&outline, 0, -1}, {&button, 2, -1}});
    set.addRange("IconRMB", index, index);
    ok = index >= 0;
  }
  ok = ok && image(set, "GlyphUndo", 11, 10, [](cairo_t* cr) { undoArrow(cr); });
  ok = ok && image(set, "GlyphRedo", 11, 10, [](cairo_t* cr) {
    mirrored(cr, 11);
    undoArrow(cr);
  });
  ok = ok && image(set, "GlyphArrowLeft", 7, 9, [](cairo_t* cr) { chevron(cr, 5.5, 1, 1.5, 4.5, 5.5, 8); });
  ok = ok && image(set, "GlyphArrowRight", 7, 9, [](cairo_t* cr) { chevron(cr, 1.5, 1, 5.5, 4.5, 1.5, 8); });
  ok = ok && image(set, "DynListCircle", 7, 7, [](cairo_t* cr) {
    cairo_arc(cr, 3.5, 3.5, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
  });
  ok = ok && image(set, "GlyphSettings", 12, 12, [](cairo_t* cr) { gear(cr); });
  ok = ok && image(set, "GlyphClose", 10, 10, [](cairo_t* cr) {
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, 8.5, 8.5);
    cairo_move_to(cr, 8.5, 1.5);
    cairo_line_to(cr, 1.5, 8.5);
    cairo_stroke(cr);
  });
  ok = ok && image(set, "GlyphCopy", 12, 12, [](cairo_t* cr) {
    cairo_set_line_width(cr, 1);
    roundedRect(cr, 0.5, 0.5, 7, 8, 1);
    cairo_stroke(cr);
    roundedRect(cr, 4, 3, 8, 9, 1);
    cairo_fill(cr);
  });
  if (ok) {
    // The delete buttons' icon, which the button font shows for "`": a
    // cross in a ring, 10 x 10 units.
    CArtCanvas cross(10, 10);
    cairo_t* cr = cross.cr();
    setGrey(cr, kInk);
    cairo_set_line_width(cr, 1);
    cairo_arc(cr, 5, 5, 4.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.25);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 3.25, 3.25);
    cairo_line_to(cr, 6.75, 6.75);
    cairo_move_to(cr, 6.75, 3.25);
    cairo_line_to(cr, 3.25, 6.75);
    cairo_stroke(cr);
    ok = set.addLoosePicture("delete.png", cross);
  }
  return ok;
}

} // namespace

void addFrameSets(std::vector<ArtEntry>& sets) {
  sets.push_back({"button", &drawButton});
  sets.push_back({"buttonab", [](CArtSet& s) {
                    return frames(s, {{"AB", {2, 230, 130, 255, -1, 1.0, 0}},
                                      {"ABPushed", {2, 190, 110, -1, 150, 1.0, 0}}});
                  }});
  sets.push_back({"checkbox", [](CArtSet& s) {
                    return frames(s, {{"CheckOff", {2, 90, 60, -1, 40, 1.0, 0}},
                                      {"CheckOn", {2, 255, 60, -1, -1, 1.0, 0}},
                                      {"CheckPushed", {2, 170, 60, -1, 120, 1.0, 0}}});
                  }});
  sets.push_back({"csurfacebg2", [](CArtSet& s) { return frames(s, {{"Panel", {4, 220, 160, 240, -1, 1.0, 0}}}); }});
  sets.push_back({"csurfacebg2b", [](CArtSet& s) { return frames(s, {{"Panel", {4, 200, 150, -1, 170, 1.0, 0}}}); }});
  sets.push_back({"editbox", [](CArtSet& s) { return frames(s, {{"Field", kField}}); }});
  sets.push_back({"frame", [](CArtSet& s) { return frames(s, {{"Panel", kPanel}, {"Group", kGroup}, {"Well", kWell}}); }});
  sets.push_back({"framedecor", [](CArtSet& s) { return frames(s, {{"TitleBar", {0, 235, -1, 255, -1, 1.0, 0}}}); }});
  sets.push_back({"framex1", [](CArtSet& s) {
                    return frames(s, {{"Button", kButton}, {"ButtonPushed", kButtonPushed},
                                      {"ButtonFlat", kFlat}, {"ButtonFlatPushed", kFlatPushed}});
                  }});
  sets.push_back({"framex2", [](CArtSet& s) { return frames(s, {{"List", kSquare}, {"Field", kField}}); }});
  sets.push_back({"groupcaption", [](CArtSet& s) { return frames(s, {{"Caption", {2, 255, -1, -1, -1, 1.0, 0}}}); }});
  sets.push_back({"instancename", [](CArtSet& s) { return frames(s, {{"Name", {2, 240, 150, -1, 200, 1.0, 0}}}); }});
  sets.push_back({"multichange", [](CArtSet& s) { return frames(s, {{"Popover", {3, 245, 100, 255, -1, 1.0, 0}}}); }});
  sets.push_back({"popup", [](CArtSet& s) { return frames(s, {{"Popup", {2, 245, 110, -1, -1, 1.0, 0}}}); }});
  sets.push_back({"popup2", [](CArtSet& s) {
                    return frames(s, {{"Row", {0, 255, -1, -1, -1, 0.0, 0}}, {"RowHover", {2, 255, -1, -1, -1, 1.0, 0}}});
                  }});
  sets.push_back({"ruler", [](CArtSet& s) { return frames(s, {{"Well", kWell}}); }});
  sets.push_back({"statusbar", [](CArtSet& s) { return frames(s, {{"Panel", {0, 225, 170, -1, -1, 1.0, 0}}}); }});
}

} // namespace orv::art
