#pragma once

#include <cstdint>

#include "UI/CCharItem.h"

namespace orv {

class CFont;
class CString;
class CStringArray;

// Reads a paragraph's mark-up one step at a time: tags switch bold, italic,
// superscript and the two alternative colours, "[BR]" and the character 10
// break the line, "[IMG=set#image:colour]" places an image of a set, every
// other character becomes a glyph of the font its style picks (glyph 164 for
// codes the font lacks). Anything that is not a known tag, or an image that
// cannot be found, is shown as text; nothing is ever an error.
class CMarkupScanner {
public:
  // The style switches; copied by the line builder so that a re-scan after
  // a wrap starts in the style its text had.
  struct CStyle {
    bool bold = false;
    bool italic = false;
    bool superscript = false;
    bool color1 = false;
    bool color2 = false;
  };
  // Font slots: bold, bold italic, italic, regular, superscript.
  enum { kBold, kBoldItalic, kItalic, kRegular, kSuperscript, kFontCount };

  struct CToken {
    enum EKind { kNothing, kItem, kBreak };
    EKind kind = kNothing;
    // "[BR]" or the character 10.
    CCharItem item;
    uint32_t code = 0;
    // An image's height in pixels (0 for glyphs).
    double imageHeight = 0.0;
  };

  // Metrics in pixels (already at the scale s); base = round(m * 0.5 * s).
  struct CMetrics {
    double scale = 1.0;
    double ascent = 0.0;
    double descent = 0.0;
    double height = 0.0;
    double base = 0.0;
  };

  CMarkupScanner(const CString& text, const CFont* const* fonts, const CMetrics& metrics,
                 CStringArray* colorNames) noexcept
      : text(text), fonts(fonts), metrics(metrics), colorNames(colorNames) {}

  // Reads what starts at pos (inside the text) and returns the position
  // after it.
  int32_t scan(int32_t pos, CToken& out);

  CStyle style;

  // The separator paragraph's text.
  static const char* const kSeparator;

private:
  bool scanTag(int32_t pos, int32_t close, CToken& out);
  bool scanImage(int32_t pos, const CString& desc, CToken& out);
  void scanGlyph(int32_t pos, CToken& out) const;
  int32_t colorIndex() const noexcept { return style.color2 ? 2 : style.color1 ? 1 : 0; }

  const CString& text;
  const CFont* const* fonts;
  CMetrics metrics;
  CStringArray* colorNames;
};

} // namespace orv
