// orvtool sheet IN.is OUT.png --font FONT.fnt [--scale F] [--tint SLOT=RRGGBB]...
//
// Draws every image of an image set in a labelled grid, as the editor draws
// it: each layer through the library's scaled copy (getScaled) and sprite
// blit, tinted by the ramp of its slot's colour (shaded as the palette
// shades, entry 255 the colour itself). A cell is the largest drawn image
// plus room for its label, "RANGE K" (the range holding the image and its
// index in it; "#I" for an image outside every range), set in FONT at scale
// 1 on the cell's top left. Cells are drawn in image order, row by row.
// --cells FILE writes one line a cell: "INDEX X Y WIDTH HEIGHT LABEL".

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Other/CColor.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"
#include "PngWriter.h"
#include "SheetLayout.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool sheet";
constexpr int32_t kMaxSlots = 8;
// The slots' colours unless --tint names another.
constexpr uint32_t kDefaultTints[kMaxSlots] = {0xc8d0d8, 0xf0a040, 0x50b0f0, 0xa0a8b0,
                                               0xffffff, 0x90d070, 0xe070a0, 0xd0d070};

bool parseTint(const std::string& text, int32_t& slot, uint32_t& rgb) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || text.size() - eq - 1 != 6)
    return false;
  char* end = nullptr;
  const long s = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + eq || s < 0 || s >= kMaxSlots)
    return false;
  const std::string hex = text.substr(eq + 1);
  if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  slot = int32_t(s);
  rgb = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
  return true;
}

// Reads an image set or font file whole.
template <typename T>
CError* loadFile(const CString& path, T& out) {
  std::string bytes;
  if (CError* err = readWholeFile(path, bytes))
    return err;
  CByteArray data;
  data.assign(bytes.data(), int32_t(bytes.size()));
  return out.loadMemory(data);
}

} // namespace

int runSheet(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "draws an image set as a labelled contact sheet";
  arguments.description = "Writes OUT.png, every image of the set IN.is in a grid at display scale F, each "
                          "labelled with its range and index in the font FONT.fnt.";
  arguments.addRequired("IN.is", CArguments::kFileName, "<IN.is>: the image set.");
  arguments.addRequired("OUT.png", CArguments::kFileName, "<OUT.png>: the sheet to write.");
  arguments.addOption('f', "font", CArguments::kText, "", "-f, --font FONT.fnt: the labels' font (required).");
  arguments.addOption('s', "scale", CArguments::kReal, "1", "-s, --scale F: the display scale (0.25 to 8).");
  arguments.addOption('c', "cells", CArguments::kText, "",
                      "-c, --cells FILE: write each cell's index, rectangle and label to FILE.");
  arguments.addOption('t', "tint", CArguments::kText, "",
                      "-t, --tint SLOT=RRGGBB: the colour of a slot (0 to 7); may be given more than once.");
  // --tint may repeat: the table keeps the last, so the command line is read here.
  std::vector<std::string> tints;
  std::vector<const char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--tint" || a == "-t") && i + 1 < argc)
      tints.push_back(argv[++i]);
    else if (a.rfind("--tint=", 0) == 0)
      tints.push_back(a.substr(7));
    else
      rest.push_back(argv[i]);
  }
  if (const int status = checkCommandLine(arguments, kWho, int(rest.size()), rest.data()))
    return status;
  const double scale = arguments.getReal("scale");
  if (!std::isfinite(scale) || scale < 0.25 || scale > 8) {
    printError(kWho, CString("--scale must be 0.25 to 8"));
    return kUsageStatus;
  }
  uint32_t colours[kMaxSlots];
  std::copy(std::begin(kDefaultTints), std::end(kDefaultTints), colours);
  for (const std::string& tint : tints) {
    int32_t slot = 0;
    uint32_t rgb = 0;
    if (!parseTint(tint, slot, rgb)) {
      printError(kWho, fromUTF8("--tint " + tint + ": give SLOT=RRGGBB with SLOT 0 to 7"));
      return kUsageStatus;
    }
    colours[slot] = rgb;
  }
  if (!arguments.isGiven("font")) {
    printError(kWho, CString("--font FONT.fnt is required (the labels' font)"));
    return kUsageStatus;
  }
  CImageSet set;
  if (CError* err = loadFile(arguments.getText("IN.is"), set))
    return failWithFile(kWho, arguments.getText("IN.is"), err);
  CFont font;
  if (CError* err = loadFile(arguments.getText("font"), font))
    return failWithFile(kWho, arguments.getText("font"), err);

  CSheetLayout layout;
  std::string message;
  if (!layout.plan(set, font, scale, message)) {
    printError(kWho, fromUTF8(toUTF8(arguments.getText("IN.is")) + ": " + message));
    return kFailureStatus;
  }
  CLinearBitmap sheet;
  if (CError* err = sheet.resize(layout.width, layout.height, true))
    return failWith(kWho, err);
  CColor background, cell, label;
  background.setLinear(0x20, 0x24, 0x2a);
  cell.setLinear(0x38, 0x40, 0x48);
  label.setLinear(0xe8, 0xe8, 0xe0);
  CLinearBitmap::fillRectColor(sheet, sheet.bounds(), background, 255, 1.0);
  CColor ramps[kMaxSlots];
  for (int32_t s = 0; s < kMaxSlots; ++s)
    ramps[s].setShaded(int32_t(colours[s] >> 16), int32_t((colours[s] >> 8) & 0xff), int32_t(colours[s] & 0xff),
                       0.5, 1.0, 0);
  for (int32_t i = 0; i < set.imageCount(); ++i) {
    const CIntRect box = layout.cellRect(i);
    CLinearBitmap::fillRectColor(sheet, box, cell, 255, 1.0);
    // The label at scale 1.
    int32_t pen = box.x + CSheetLayout::kPad;
    const int32_t baseline = box.y + CSheetLayout::kPad + int32_t(std::lround(font.ascent));
    for (const char c : layout.label(set, i)) {
      const CImage* glyph = font.glyph(uint8_t(c));
      if (glyph == nullptr)
        continue;
      const CImageLayerData& d = glyph->layer(0)->data;
      CSpriteBlit blit;
      CSpriteBlit::prepare(blit, d.getScaled(1.0), &label, true, 1.0);
      CLinearBitmap::drawSprite(sheet, blit, pen, baseline, box);
      pen += int32_t(std::lround(d.advance * d.invScale));
    }
    // The image below it, every layer in its slot's colour.
    const CImage* image = set.image(i);
    const CIntRect art = layout.imageRect(i);
    for (int32_t l = 0; l < image->layerCount(); ++l) {
      const CImageLayer* layer = image->layer(l);
      const CColor* tint = layer->slot >= 0 && layer->slot < kMaxSlots ? &ramps[layer->slot] : &ramps[0];
      CSpriteBlit blit;
      CSpriteBlit::prepare(blit, layer->data.getScaled(scale), tint, true, 1.0);
      CLinearBitmap::drawSprite(sheet, blit, art.x, art.y, box);
    }
  }
  if (arguments.isGiven("cells")) {
    std::string cells;
    for (int32_t i = 0; i < set.imageCount(); ++i) {
      const CIntRect box = layout.cellRect(i);
      cells += std::to_string(i) + " " + std::to_string(box.x) + " " + std::to_string(box.y) + " " +
               std::to_string(box.width) + " " + std::to_string(box.height) + " " + layout.label(set, i) + "\n";
    }
    if (CError* err = writeFileReplacing(arguments.getText("cells"), cells))
      return failWithFile(kWho, arguments.getText("cells"), err);
  }
  std::string png;
  if (CError* err = encodePng(sheet, png, 6))
    return failWith(kWho, err);
  if (CError* err = writeFileReplacing(arguments.getText("OUT.png"), png))
    return failWithFile(kWho, arguments.getText("OUT.png"), err);
  return 0;
}

} // namespace orv::tool
