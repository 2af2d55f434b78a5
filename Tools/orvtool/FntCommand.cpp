// orvtool fnt FONT SIZE OUT [--replace CODE=PNG]...
//
// Bakes a bitmap font with FreeType: character codes 0 to 255 (Latin-1) of the
// outline font FONT, hinted and anti-aliased, each glyph an alpha layer
// (format 1, sample value 255) at scale 1 (SIZE pixels) and one at scale 2
// (hinted at 2 x SIZE pixels); the metrics are in scale-1 units. The layer's offset puts
// its origin at the pen on the baseline (x = bitmap left, y = -bitmap top);
// its advance is the hinted advance in pixels. Codes 0 to 31 and codes the
// font has no glyph for stay empty images (drawn with glyph 164). The metrics
// are the size's ascender, descender (positive), the line gap left by the
// size's line height (at least 0) and height = ascent + descent + gap.
//
// --replace CODE=PNG puts a picture in place of glyph CODE (32 to 255): the
// PNG's alpha, drawn at scale 2, is the 2.0 layer and its 2 : 1 scaled copy
// the 1.0 layer, standing on the baseline, advance = its width + 1.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Other/CFont.h"
#include "Other/ImageResample.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool fnt";
constexpr int32_t kCodes = 256;

// Copies the rendered 8-bit coverage bitmap into a raw alpha layer.
bool bakeGlyph(FT_GlyphSlot slot, CImageLayerData& d, double scale) {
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
  d.scale = scale;
  d.invScale = 1 / scale;
  d.pixels.setLength(d.width * d.height);
  for (int32_t y = 0; y < d.height; ++y) {
    const unsigned char* row = b.buffer + int64_t(y) * b.pitch;
    for (int32_t x = 0; x < d.width; ++x)
      d.pixels[y * d.width + x] = row[x];
  }
  return true;
}

struct CReplacement {
  int32_t code;
  std::string png;
};

bool parseReplacement(const std::string& text, CReplacement& out) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
    return false;
  char* end = nullptr;
  const long code = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + eq || code < 32 || code > 255)
    return false;
  out = {int32_t(code), text.substr(eq + 1)};
  return true;
}

// The picture's alpha as the glyph's 2.0 layer and its scaled copy as the
// 1.0 layer; false with a reason for a file that is not a PNG with alpha.
bool bakePicture(const std::string& path, CImage& image, std::string& message) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    message = path + ": " + png.message;
    return false;
  }
  if ((png.format & PNG_FORMAT_FLAG_ALPHA) == 0) {
    png_image_free(&png);
    message = path + ": the picture has no alpha";
    return false;
  }
  if (png.width > 1024 || png.height > 1024) {
    png_image_free(&png);
    message = path + ": more than 1024 pixels a side";
    return false;
  }
  png.format = PNG_FORMAT_GA;
  std::vector<uint8_t> ga(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, ga.data(), 0, nullptr)) {
    message = path + ": " + png.message;
    return false;
  }
  CImageLayerData master;
  master.width = int32_t(png.width);
  master.height = int32_t(png.height);
  master.scale = 2;
  master.invScale = 0.5;
  master.pixels.setLength(master.width * master.height);
  for (int32_t i = 0; i < master.width * master.height; ++i)
    master.pixels[i] = ga[size_t(i) * 2 + 1];
  // The 1.0 layer: the master as the editor scales it.
  int64_t w = 0, h = 0;
  master.getScaledSize(1.0, w, h);
  CImageLayerData& one = image.addLayer()->data;
  one.width = int32_t(w);
  one.height = int32_t(h);
  one.pixels.setLength(one.width * one.height);
  resampleLayerPixels(master.pixels.data(), master.width, master.height, 1, 0, 0, 0.5, one.pixels.data(),
                      one.width, one.height);
  for (CImageLayerData* d : {&one, &image.addLayer()->data}) {
    if (d != &one) {
      d->width = master.width;
      d->height = master.height;
      d->scale = 2;
      d->invScale = 0.5;
      d->pixels = static_cast<CByteArray&&>(master.pixels);
    }
    d->format = 1;
    d->sampleValue = 255;
    d->yOffset = -d->height;
    d->advance = d->width + 1;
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
  arguments.addOption('r', "replace", CArguments::kText, "",
                      "-r, --replace CODE=PNG: a picture (drawn at scale 2) for glyph CODE; may repeat.");
  // --replace may repeat: the table keeps the last, so the command line is read here.
  std::vector<CReplacement> replacements;
  std::vector<const char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    std::string value;
    if ((a == "--replace" || a == "-r") && i + 1 < argc)
      value = argv[++i];
    else if (a.rfind("--replace=", 0) == 0)
      value = a.substr(10);
    else {
      rest.push_back(argv[i]);
      continue;
    }
    CReplacement r;
    if (!parseReplacement(value, r)) {
      printError(kWho, fromUTF8("--replace " + value + ": give CODE=PNG with CODE 32 to 255"));
      return kUsageStatus;
    }
    replacements.push_back(r);
  }
  if (const int status = checkCommandLine(arguments, kWho, int(rest.size()), rest.data()))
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
  for (int32_t code = 0; code < kCodes; ++code)
    font.images.addImage();
  // Scale 2 first, then scale 1, whose size the metrics are read at.
  for (const int32_t scale : {2, 1}) {
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(size * scale)) != 0) {
      printError(kWho, fromUTF8(fontPath + ": cannot be set at " + std::to_string(size * scale) + " pixels"));
      return kFailureStatus;
    }
    for (int32_t code = int32_t(CFont::kFirstPrintable); code < kCodes; ++code) {
      if (FT_Get_Char_Index(ft.face, FT_ULong(code)) == 0)
        continue;
      CImage* image = font.images.image(code);
      // The scale-1 layer goes first: texts measure with layer 0.
      CImageLayer* layer = scale == 1 ? image->layers.insertNew(0) : image->addLayer();
      if (FT_Load_Char(ft.face, FT_ULong(code), FT_LOAD_RENDER) != 0 ||
          !bakeGlyph(ft.face->glyph, layer->data, scale)) {
        printError(kWho, fromUTF8(fontPath + ": glyph " + std::to_string(code) + " cannot be rendered"));
        return kFailureStatus;
      }
    }
  }
  for (const CReplacement& r : replacements) {
    CImage* image = font.images.image(r.code);
    image->layers.clear();
    std::string message;
    if (!bakePicture(r.png, *image, message)) {
      printError(kWho, fromUTF8(message));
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
