// orvtool fnt FONT SIZE OUT
//
// Bakes a bitmap font with FreeType: character codes 0 to 255 (Latin-1) of the
// outline font FONT at SIZE pixels, hinted and anti-aliased, one alpha layer
// (format 1, sample value 255) per glyph at scale 1. The layer's offset puts
// its origin at the pen on the baseline (x = bitmap left, y = -bitmap top);
// its advance is the hinted advance in pixels. Codes 0 to 31 and codes the
// font has no glyph for stay empty images (drawn with glyph 164). The metrics
// are the size's ascender, descender (positive), the line gap left by the
// size's line height (at least 0) and height = ascent + descent + gap.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Other/CFont.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool fnt";
constexpr int32_t kCodes = 256;

// Copies the rendered 8-bit coverage bitmap into a raw alpha layer.
bool bakeGlyph(FT_GlyphSlot slot, CImageLayerData& d) {
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.width > 0)
    return false;
  d.reset();
  d.width = int32_t(b.width);
  d.height = int32_t(b.rows);
  d.xOffset = slot->bitmap_left;
  d.yOffset = -slot->bitmap_top;
  d.format = 1;
  d.sampleValue = 255;
  d.advance = double(slot->advance.x) / 64;
  d.pixels.setLength(d.width * d.height);
  for (int32_t y = 0; y < d.height; ++y) {
    const unsigned char* row = b.buffer + int64_t(y) * b.pitch;
    for (int32_t x = 0; x < d.width; ++x)
      d.pixels[y * d.width + x] = row[x];
  }
  return true;
}

class CFreeType {
public:
  ~CFreeType() {
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

} // namespace

int runFnt(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "bakes a bitmap font";
  arguments.description = "Writes OUT, the bitmap font of character codes 0 to 255 of the outline "
                          "font FONT rendered by FreeType at SIZE pixels.";
  arguments.addRequired("FONT", CArguments::kFileName, "<FONT>: the outline font (TrueType).");
  arguments.addRequired("SIZE", CArguments::kInt, "<SIZE>: the size in pixels (1 to 255).");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the font to write.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const std::string fontPath = toUTF8(arguments.getText("FONT"));
  const int32_t size = arguments.getInt("SIZE");
  if (size < 1 || size > 255) {
    printError(kWho, CString("SIZE must be 1 to 255"));
    return kUsageStatus;
  }
  CFreeType ft;
  if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, fontPath.c_str(), 0, &ft.face) != 0 ||
      FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(size)) != 0) {
    printError(kWho, fromUTF8(fontPath + ": cannot be read as an outline font"));
    return kFailureStatus;
  }
  CFont font;
  for (int32_t code = 0; code < kCodes; ++code) {
    CImage* image = font.images.addImage();
    if (code < int32_t(CFont::kFirstPrintable) || FT_Get_Char_Index(ft.face, FT_ULong(code)) == 0)
      continue;
    if (FT_Load_Char(ft.face, FT_ULong(code), FT_LOAD_RENDER) != 0 ||
        !bakeGlyph(ft.face->glyph, image->addLayer()->data)) {
      printError(kWho, fromUTF8(fontPath + ": glyph " + std::to_string(code) + " cannot be rendered"));
      return kFailureStatus;
    }
  }
  const FT_Size_Metrics& m = ft.face->size->metrics;
  font.ascent = double(m.ascender) / 64;
  font.descent = -double(m.descender) / 64;
  // The hinted ascender and descender are rounded outward on their own, so
  // they may add up to more than the rounded line height: no gap then.
  font.lineGap = std::max(0.0, double(m.height) / 64 - font.ascent - font.descent);
  font.height = font.ascent + font.descent + font.lineGap;
  CByteArray bytes;
  if (CError* err = font.saveMemory(bytes))
    return failWith(kWho, err);
  if (CError* err = writeFileReplacing(arguments.getText("OUT"), bytes.data(), size_t(bytes.length())))
    return failWithFile(kWho, arguments.getText("OUT"), err);
  return 0;
}

} // namespace orv::tool
