// orvtool sheet: the contact sheet of a set, each cell labelled with its
// range and index (read back by drawing each label alone and comparing),
// the images tinted by their slots, and one-line errors for bad input.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Other/CColor.h"
#include "Other/CFont.h"
#include "Other/CLinearBitmap.h"
#include "Other/CSpriteBlit.h"
#include "OrvtoolTestSupport.h"

namespace orv::test {
namespace {

const std::string kRender = ORV_RENDER_GOLDEN;
// The sheet's cell colour, label colour and padding.
constexpr uint8_t kCell[3] = {0x38, 0x40, 0x48};
constexpr int32_t kPad = 4;

struct CCell {
  int32_t index, x, y, width, height;
  std::string label;
};

struct CPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int32_t x, int32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

CPicture readPng(const std::string& path) {
  CPicture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
    p.width = int32_t(image.width);
    p.height = int32_t(image.height);
  }
  return p;
}

class OrvtoolSheetTest : public COrvtoolFixture {
protected:
  OrvtoolSheetTest() : COrvtoolFixture("sheet") {}

  void SetUp() override {
    COrvtoolFixture::SetUp();
    ASSERT_EQ(orvtool({"is", kRender + "/trim", path("trim.is")}).status, 0);
    ASSERT_EQ(orvtool({"fnt", std::string(ORV_DEJAVU_DIR) + "/DejaVuSans.ttf", "11", path("base.fnt")}).status, 0);
    CByteArray bytes;
    const std::string text = contentOf(path("base.fnt"));
    bytes.assign(text.data(), int32_t(text.size()));
    ASSERT_EQ(font.loadMemory(bytes), nullptr);
  }

  std::vector<CCell> cells(const std::string& file) const {
    std::vector<CCell> out;
    std::istringstream in(contentOf(file));
    CCell c;
    while (in >> c.index >> c.x >> c.y >> c.width >> c.height) {
      std::getline(in, c.label);
      c.label.erase(0, 1);
      out.push_back(c);
    }
    return out;
  }

  // The label drawn alone on a cell's colour, as wide as the cell.
  CPicture labelAlone(const std::string& label, int32_t width) const {
    const int32_t height = kPad + int32_t(std::ceil(font.height));
    CLinearBitmap bitmap;
    EXPECT_EQ(bitmap.resize(width, height, true), nullptr);
    CColor cell, ink;
    cell.setLinear(kCell[0], kCell[1], kCell[2]);
    ink.setLinear(0xe8, 0xe8, 0xe0);
    CLinearBitmap::fillRectColor(bitmap, bitmap.bounds(), cell, 255, 1.0);
    int32_t pen = kPad;
    for (const char c : label) {
      const CImage* glyph = font.glyph(uint8_t(c));
      const CImageLayerData& d = glyph->layer(0)->data;
      CSpriteBlit blit;
      CSpriteBlit::prepare(blit, d.getScaled(1.0), &ink, true, 1.0);
      CLinearBitmap::drawSprite(bitmap, blit, pen, kPad + int32_t(std::lround(font.ascent)), bitmap.bounds());
      pen += int32_t(std::lround(d.advance));
    }
    CPicture p;
    p.width = width;
    p.height = height;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int32_t k = 0; k < 3; ++k)
          p.rgb.push_back(bitmap.pixel(x, y)[k]);
    return p;
  }

  CFont font;
};

TEST_F(OrvtoolSheetTest, EveryCellIsLabelledWithItsRangeAndIndexAtBothScales) {
  const std::vector<std::string> labels = {"Frame 0", "Frame 1", "Frame 2", "Frame 3", "Frame 4",
                                           "Frame 5", "Frame 6", "Frame 7", "Frame 8", "Close 0",
                                           "Mouse 0", "Undo 0",  "Empty 0", "Bar 0"};
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(scale);
    const ToolRun run = orvtool({"sheet", path("trim.is"), path("s.png"), "--font", path("base.fnt"), "--scale",
                                 scale, "--cells", path("cells.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const CPicture sheet = readPng(path("s.png"));
    const std::vector<CCell> found = cells(path("cells.txt"));
    ASSERT_EQ(found.size(), labels.size());
    for (size_t i = 0; i < found.size(); ++i) {
      const CCell& c = found[i];
      EXPECT_EQ(c.label, labels[i]);
      ASSERT_LE(c.x + c.width, sheet.width);
      ASSERT_LE(c.y + c.height, sheet.height);
      const CPicture alone = labelAlone(c.label, c.width);
      int32_t differing = 0;
      for (int32_t y = 0; y < alone.height; ++y)
        for (int32_t x = 0; x < alone.width; ++x)
          differing += std::memcmp(alone.at(x, y), sheet.at(c.x + x, c.y + y), 3) != 0;
      EXPECT_EQ(differing, 0) << c.label;
      // Below the label the image is drawn (the empty one leaves its cell bare).
      int32_t inked = 0;
      for (int32_t y = alone.height; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
          inked += std::memcmp(sheet.at(c.x + x, c.y + y), kCell, 3) != 0;
      if (c.label == "Empty 0")
        EXPECT_EQ(inked, 0);
      else
        EXPECT_GT(inked, 0) << c.label;
    }
    // At scale 2 the cells hold the images at twice the size.
    if (std::string(scale) == "2") {
      EXPECT_GE(found[13].height, 2 * 74);
    }
  }
}

TEST_F(OrvtoolSheetTest, ASlotsTintColoursItsLayers) {
  for (const char* tint : {"0=ff0000", "0=0000ff"}) {
    const ToolRun run = orvtool({"sheet", path("trim.is"), path(std::string(tint).substr(2) + ".png"), "--font",
                                 path("base.fnt"), "--tint", tint, "--tint", "2=00ff00", "--cells", path("c.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const CPicture red = readPng(path("ff0000.png")), blue = readPng(path("0000ff.png"));
  const CCell centre = cells(path("c.txt"))[8];
  // Inside "Frame 8" (the centre piece, fill grey 230 of 255) below the label.
  const int32_t x = centre.x + kPad + 2, y = centre.y + 2 * kPad + int32_t(std::ceil(font.height)) + 2;
  EXPECT_GT(red.at(x, y)[0], 150);
  EXPECT_LT(red.at(x, y)[2], 60);
  EXPECT_GT(blue.at(x, y)[2], 150);
  EXPECT_LT(blue.at(x, y)[0], 60);
}

TEST_F(OrvtoolSheetTest, BadInputGivesOneLineErrors) {
  // 800 images of 74 x 74 units at scale 8: a grid above 16,384 pixels a side.
  ASSERT_EQ(std::system(("mkdir -p '" + path("big") + "' && cp " + kRender + "/trim/bar.png '" + path("big") + "'").c_str()), 0);
  std::string many;
  for (int i = 0; i < 800; ++i)
    many += "image bar.png 0 -1 2.0\n";
  writeContent(path("big/set.txt"), many);
  ASSERT_EQ(orvtool({"is", path("big") + "/", path("big.is")}).status, 0);
  writeContent(path("junk.is"), "not a set");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"sheet", path("trim.is"), path("o.png")}, 2, "--font"},
      {{"sheet", path("trim.is"), path("o.png"), "--font", path("base.fnt"), "--tint", "9=ffffff"}, 2, "--tint"},
      {{"sheet", path("trim.is"), path("o.png"), "--font", path("base.fnt"), "--tint", "0=fff"}, 2, "--tint"},
      {{"sheet", path("trim.is"), path("o.png"), "--font", path("base.fnt"), "--scale", "0"}, 2, "--scale"},
      {{"sheet", path("junk.is"), path("o.png"), "--font", path("base.fnt")}, 1, "junk.is"},
      {{"sheet", path("trim.is"), path("o.png"), "--font", path("junk.is")}, 1, "junk.is"},
      {{"sheet", path("big.is"), path("o.png"), "--font", path("base.fnt"), "--scale", "8"}, 1,
       "more than 16384 a side"},
  };
  for (const auto& c : cases) {
    const ToolRun run = orvtool(c.args);
    EXPECT_EQ(run.status, c.status) << c.message << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  EXPECT_EQ(contentOf(path("o.png")), "") << "nothing written for bad input";
}

} // namespace
} // namespace orv::test
