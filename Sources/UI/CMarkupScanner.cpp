#include "UI/CMarkupScanner.h"

#include <cmath>

#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {

const char* const CMarkupScanner::kSeparator = "[IMG=is.button#HR:Action]";

namespace {

// Window pixels per layer pixel at scale s; a layer without a usable scale
// counts as drawn for scale 1.
double layerFactor(const CImageLayerData& d, double s) noexcept {
  return d.scale > 0.0 && std::isfinite(d.scale) ? s / d.scale : s;
}

bool equalsAt(const CString& text, int32_t pos, int32_t count, const char* what) noexcept {
  for (int32_t i = 0; i < count; ++i)
    if (what[i] == 0 || text.charAt(pos + i) != uint8_t(what[i]))
      return false;
  return what[count] == 0;
}

} // namespace

int32_t CMarkupScanner::scan(int32_t pos, CToken& out) {
  out.kind = CToken::kNothing;
  out.imageHeight = 0.0;
  const uint32_t c = text.charAt(pos);
  out.code = c;
  if (c == '[') {
    int32_t close = pos + 1;
    while (close < text.length() && text.charAt(close) != ']')
      ++close;
    if (close < text.length() && scanTag(pos, close, out))
      return close + 1;
  } else if (c == 10) {
    out.kind = CToken::kBreak;
    return pos + 1;
  }
  scanGlyph(pos, out);
  return pos + 1;
}

bool CMarkupScanner::scanTag(int32_t pos, int32_t close, CToken& out) {
  const int32_t start = pos + 1;
  const int32_t n = close - start;
  struct CSwitch {
    const char* name;
    bool CStyle::*flag;
    bool on;
  };
  static const CSwitch kSwitches[] = {
      {"B", &CStyle::bold, true},           {"/B", &CStyle::bold, false},
      {"I", &CStyle::italic, true},         {"/I", &CStyle::italic, false},
      {"C1", &CStyle::color1, true},        {"/C1", &CStyle::color1, false},
      {"C2", &CStyle::color2, true},        {"/C2", &CStyle::color2, false},
      {"SUP", &CStyle::superscript, true},  {"/SUP", &CStyle::superscript, false},
  };
  for (const CSwitch& s : kSwitches)
    if (equalsAt(text, start, n, s.name)) {
      style.*s.flag = s.on;
      return true;
    }
  if (equalsAt(text, start, n, "BR")) {
    out.kind = CToken::kBreak;
    return true;
  }
  if (n >= 4 && equalsAt(text, start, 4, "IMG="))
    return scanImage(pos, text.mid(start + 4, n - 4), out);
  return false;
}

bool CMarkupScanner::scanImage(int32_t pos, const CString& desc, CToken& out) {
  CStringArray parts;
  desc.split(parts, ':', true, true);
  if (parts.isEmpty())
    return false;
  CStringArray ref;
  parts[0]->split(ref, '#', true, true);
  if (ref.isEmpty())
    return false;
  const CString& setName = *ref[0];
  const CString imageName = ref.count() > 1 ? *ref[1] : CString();
  const CImage* image = CImageSetObject::findImage(setName, imageName, true);
  const CImageLayer* layer = image != nullptr ? image->layer(0) : nullptr;
  if (layer == nullptr)
    return false;
  const CImageLayerData& d = layer->data;
  const double f = layerFactor(d, metrics.scale);
  const double h = (double(d.fullHeight) + d.height) * f;
  CCharItem& item = out.item;
  item = CCharItem{};
  item.rule = setName == "is.button" && imageName == "HR";
  if (parts.count() > 1 && colorNames != nullptr) {
    colorNames->add(*parts[1]);
    item.colorName = colorNames->count() - 1;
    item.plain = false;
  }
  item.color = colorIndex();
  item.image = image;
  item.glyph = false;
  item.textIndex = pos;
  item.advance = item.rule ? 0.0 : std::trunc((double(d.fullWidth) + d.width) * f);
  item.shift = item.rule ? metrics.base : metrics.base + (metrics.ascent + metrics.descent) * 0.5 - h * 0.5;
  out.kind = CToken::kItem;
  out.imageHeight = h;
  return true;
}

void CMarkupScanner::scanGlyph(int32_t pos, CToken& out) const {
  const int32_t slot = style.superscript                  ? kSuperscript
                       : style.bold && style.italic        ? kBoldItalic
                       : style.bold                        ? kBold
                       : style.italic                      ? kItalic
                                                           : kRegular;
  const CFont* font = fonts[slot];
  const uint32_t c = text.charAt(pos);
  const CImage* glyph = font != nullptr ? font->glyph(c) : nullptr;
  const CImageLayer* layer = glyph != nullptr ? glyph->layer(0) : nullptr;
  if (layer == nullptr)
    return;
  CCharItem& item = out.item;
  item = CCharItem{};
  item.color = colorIndex();
  item.image = glyph;
  item.space = c == 32;
  item.textIndex = pos;
  const double a = layer->data.advance * layerFactor(layer->data, metrics.scale);
  const bool last = pos + 1 >= text.length() || text.charAt(pos + 1) == 10;
  item.advance = last ? std::round(a) : std::floor(a);
  item.shift = metrics.base + std::ceil(metrics.ascent + metrics.descent) - std::ceil(metrics.descent);
  if (style.superscript)
    item.shift -= 0.5 * metrics.height;
  out.kind = CToken::kItem;
}

} // namespace orv
