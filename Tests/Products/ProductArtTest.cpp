// The product's image sets as the controls look them up: every range with
// its image count and extent, the layers' scale, format and slots, the
// sharpness of the scale-1 copies made from the scale-2 masters, and the
// contact sheets the build draws of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Other/CImageSet.h"
#include "Other/ImageResample.h"
#include "Products/ProductApplication.h"
#include "Support/TestFiles.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

struct RangeCase {
  const char* set;
  const char* range;
  int32_t images;
  int32_t width, height; // every image's extent in units; 0: per image, below
  int32_t format = 2;    // 2 grey and alpha (tinted), 4 in its own colours
};

// Nine-piece frames: nine images of 4 x 4 units.
#define ORV_FRAME(set, range) {set, range, 9, 4, 4}

const RangeCase kRanges[] = {
    {"button", "HR", 1, 16, 1},
    {"button", "DynListArrow", 1, 7, 4},
    {"button", "ArrowRight", 1, 4, 7},
    {"button", "ArrowSm", 1, 5, 3},
    {"button", "ListArrow", 1, 9, 5},
    {"button", "Color", 1, 12, 12},
    {"button", "IconLMB", 1, 12, 15},
    {"button", "IconLMBD", 1, 12, 15},
    {"button", "IconRMB", 1, 12, 15},
    {"button", "GlyphUndo", 1, 11, 10},
    {"button", "GlyphRedo", 1, 11, 10},
    {"button", "GlyphArrowLeft", 1, 7, 9},
    {"button", "GlyphArrowRight", 1, 7, 9},
    {"button", "DynListCircle", 1, 7, 7},
    {"button", "GlyphSettings", 1, 12, 12},
    {"button", "GlyphClose", 1, 10, 10},
    {"button", "GlyphCopy", 1, 12, 12},
    ORV_FRAME("buttonab", "AB"),
    ORV_FRAME("buttonab", "ABPushed"),
    ORV_FRAME("checkbox", "CheckOff"),
    ORV_FRAME("checkbox", "CheckOn"),
    ORV_FRAME("checkbox", "CheckPushed"),
    ORV_FRAME("csurfacebg2", "Panel"),
    ORV_FRAME("csurfacebg2b", "Panel"),
    ORV_FRAME("editbox", "Field"),
    ORV_FRAME("frame", "Panel"),
    ORV_FRAME("frame", "Group"),
    ORV_FRAME("frame", "Well"),
    ORV_FRAME("framedecor", "TitleBar"),
    ORV_FRAME("framex1", "Button"),
    ORV_FRAME("framex1", "ButtonPushed"),
    ORV_FRAME("framex1", "ButtonFlat"),
    ORV_FRAME("framex1", "ButtonFlatPushed"),
    ORV_FRAME("framex2", "List"),
    ORV_FRAME("framex2", "Field"),
    ORV_FRAME("groupcaption", "Caption"),
    ORV_FRAME("instancename", "Name"),
    ORV_FRAME("multichange", "Popover"),
    ORV_FRAME("popup", "Popup"),
    ORV_FRAME("popup2", "Row"),
    ORV_FRAME("popup2", "RowHover"),
    ORV_FRAME("ruler", "Well"),
    ORV_FRAME("shadow", "Shadow"),
    ORV_FRAME("shadowhard", "Shadow"),
    ORV_FRAME("statusbar", "Panel"),
    {"knob4", "BG", 1, 74, 74},
    {"knob4", "Base", 10, 74, 74},
    {"knob4", "Indicator", 271, 74, 74},
    {"knob4", "LED", 136, 74, 74},
    {"knob4", "Color", 1, 74, 74},
    {"knob4", "ColorHover", 1, 74, 74},
    {"knob4", "Hairline", 1, 74, 74},
    {"knob4", "HairlineZero", 1, 74, 74},
    {"knob3", "KnobStatic", 1, 88, 88},
    {"knob3", "KnobTeeth", 12, 88, 88},
    {"knob3", "KnobPointer", 271, 88, 88},
    {"knob3", "KnobStaticColor", 1, 88, 88},
    {"knob3", "KnobLight", 1, 88, 88},
    {"knoblabels", "LabelBG", 1, 74, 74},
    {"knoblabels", "LabelBG88", 1, 88, 88},
    {"shadowknob", "Knob74", 1, 74, 74},
    {"shadowknob", "Knob88", 1, 88, 88},
    {"csurface", "HSlider", 6, 0, 0},
    {"scroller", "HBar", 5, 4, 10},
    {"scroller", "VBar", 5, 10, 4},
    {"scroller", "HTrack", 1, 10, 10},
    {"scroller", "VTrack", 1, 10, 10},
    {"scroller", "ArrowUp", 1, 10, 10},
    {"scroller", "ArrowDown", 1, 10, 10},
    {"scroller", "ArrowLeft", 1, 10, 10},
    {"scroller", "ArrowRight", 1, 10, 10},
    {"colorpicker", "GradWhite", 1, 256, 256},
    {"colorpicker", "GradBlack", 1, 256, 256},
    {"colorpicker", "GradSelector", 1, 30, 30},
    {"colorpicker", "Spectrum", 1, 32, 256, 4},
    {"colorpicker", "SpectrumSelector", 1, 32, 512},
    {"texture", "Texture", 1, 64, 64},
    {"orvalis", "Logo", 1, 96, 20, 4},
    {"orvalis", "LogoMono", 1, 96, 20},
    {"screenshots", "CardEcho", 1, 200, 120, 4},
    {"screenshots", "CardFilter", 1, 200, 120, 4},
    {"screenshots", "CardTremolo", 1, 200, 120, 4},
};

// The slider's pieces, whose extents differ: knob, dragged knob, pit start,
// middle and end, the knob's shadow.
const int32_t kSliderExtents[6][2] = {{12, 16}, {12, 16}, {4, 4}, {8, 4}, {4, 4}, {16, 20}};

// Every set the product embeds.
const char* const kSets[] = {"button",     "buttonab",     "checkbox",    "colorpicker", "csurface",
                             "csurfacebg2", "csurfacebg2b", "editbox",     "frame",       "framedecor",
                             "framex1",    "framex2",      "groupcaption", "instancename", "knob3",
                             "knob4",      "knoblabels",   "multichange", "orvalis",     "popup",
                             "popup2",     "ruler",        "screenshots", "scroller",    "shadow",
                             "shadowhard", "shadowknob",   "statusbar",   "texture"};

#undef ORV_FRAME

// The button set's names in their fixed order: texts and views address
// them by index as well.
const char* const kButtonOrder[] = {"HR",        "DynListArrow",   "ArrowRight",      "ArrowSm",
                                    "ListArrow", "Color",          "IconLMB",         "IconLMBD",
                                    "IconRMB",   "GlyphUndo",      "GlyphRedo",       "GlyphArrowLeft",
                                    "GlyphArrowRight", "DynListCircle", "GlyphSettings", "GlyphClose",
                                    "GlyphCopy"};

class ProductArtTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(test::startProductApplication(), nullptr); }
  void TearDown() override { test::stopProductApplication(); }

public:
  static const CImageSet* set(const std::string& name) {
    const auto* object =
        dynamic_cast<CImageSetObject*>(CObject::getSharedRoot()->findObject(CString(("shared::is." + name).c_str())));
    return object != nullptr ? &object->getImageSet() : nullptr;
  }
};

TEST_F(ProductArtTest, EveryRangeHasItsImagesAndExtents) {
  std::vector<std::string> seen;
  for (const RangeCase& c : kRanges) {
    SCOPED_TRACE(std::string(c.set) + " " + c.range);
    const CImageSet* s = set(c.set);
    ASSERT_NE(s, nullptr);
    int32_t first = 0, last = -1;
    ASSERT_TRUE(s->names.lookup(CString(c.range), first, last));
    EXPECT_EQ(last - first + 1, c.images);
    for (int32_t i = first; i <= last; ++i) {
      const CImage* image = s->image(i);
      ASSERT_NE(image, nullptr);
      ASSERT_GE(image->layerCount(), 1);
      for (int32_t l = 0; l < image->layerCount(); ++l) {
        const CImageLayerData& d = image->layer(l)->data;
        EXPECT_EQ(d.scale, 2.0) << "drawn once at the master scale";
        EXPECT_EQ(d.format, c.format) << "image " << i;
        int64_t w = 0, h = 0;
        d.getDrawnSize(1.0, w, h);
        EXPECT_EQ(w, c.width > 0 ? c.width : kSliderExtents[i - first][0]) << "image " << i;
        EXPECT_EQ(h, c.height > 0 ? c.height : kSliderExtents[i - first][1]) << "image " << i;
      }
    }
    if (c.images == 9) {
      // The fill comes from image 5's sample value; the other pieces' is unused.
      EXPECT_GT(s->image(first + 5)->layer(0)->data.sampleValue, 0);
    }
    seen.push_back(c.set);
  }
  // Every set is there, and every image of a set belongs to a range the
  // table names.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, std::vector<std::string>(std::begin(kSets), std::end(kSets)));
  for (const std::string& name : seen) {
    int32_t named = 0;
    for (const RangeCase& c : kRanges)
      named += name == c.set ? c.images : 0;
    EXPECT_EQ(set(name)->imageCount(), named) << name;
  }
}

TEST_F(ProductArtTest, TheButtonSetKeepsItsOrderAndSlots) {
  const CImageSet* button = set("button");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->imageCount(), 17);
  for (int32_t i = 0; i < 17; ++i) {
    int32_t first = -1, last = -1;
    ASSERT_TRUE(button->names.lookup(CString(kButtonOrder[i]), first, last)) << kButtonOrder[i];
    EXPECT_EQ(first, i) << kButtonOrder[i];
    EXPECT_EQ(last, i) << kButtonOrder[i];
    const int32_t layers = button->image(i)->layerCount();
    EXPECT_EQ(layers, i == 8 ? 2 : 1) << kButtonOrder[i];
    EXPECT_EQ(button->image(i)->layer(0)->slot, 0) << kButtonOrder[i];
  }
  EXPECT_EQ(button->image(8)->layer(1)->slot, 2) << "IconRMB's button is tinted by slot 2";
}

// A master layer's scale-1 pixels through the library's own resampling
// (the box filter getScaled uses), raw grey and alpha pairs.
std::vector<uint8_t> atScale1(const CImageLayerData& master, int32_t& w, int32_t& h) {
  int64_t sw = 0, sh = 0;
  master.getScaledSize(1.0, sw, sh);
  w = int32_t(sw);
  h = int32_t(sh);
  std::vector<uint8_t> out(size_t(w * h * master.format));
  resampleLayerPixels(master.pixels.data(), master.width, master.height, master.format, master.xOffset,
                      master.yOffset, 0.5, out.data(), w, h);
  return out;
}

const CImageLayerData& firstLayer(const char* setName, const char* range, int32_t k = 0) {
  const CImageSet* s = ProductArtTest::set(setName);
  int32_t first = 0, last = -1;
  EXPECT_TRUE(s->names.lookup(CString(range), first, last)) << range;
  return s->image(first + k)->layer(0)->data;
}

TEST_F(ProductArtTest, OneUnitLinesOnWholeUnitsArePixelSharpAtScale1) {
  // The rule is one unit high: at scale 1 one row, every pixel fully opaque.
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> rule = atScale1(firstLayer("button", "HR"), w, h);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 1);
  for (int32_t x = 0; x < 16; ++x)
    EXPECT_EQ(rule[size_t(x) * 2 + 1], 255) << x;
  // A button's bottom edge: three rows of fill, then the one-unit border,
  // each row one grey with no blend between them.
  const CImageLayerData& master = firstLayer("framex1", "Button");
  ASSERT_EQ(master.width, 8);
  ASSERT_EQ(master.height, 8);
  const std::vector<uint8_t> edge = atScale1(master, w, h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(edge[size_t(y * 4 + x) * 2 + 1], 255) << x << "," << y;
      EXPECT_EQ(edge[size_t(y * 4 + x) * 2], y == 3 ? 130 : 230) << x << "," << y;
    }
  // The master's own rows are as sharp: two pixel rows per unit, alike.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(master.pixels[(y * 8 + x) * 2], y >= 6 ? 130 : 230) << x << "," << y;
}

// The alpha-weighted centre of a layer's visible pixels in units of its
// extent (offsets counted: the layer may be stored trimmed).
void visibleCentre(const CImageLayerData& d, double& x, double& y) {
  double sx = 0, sy = 0, sum = 0;
  for (int32_t py = 0; py < d.height; ++py)
    for (int32_t px = 0; px < d.width; ++px) {
      const double a = d.pixels[(size_t(py) * d.width + px) * size_t(d.format) + size_t(d.format) - 1];
      sx += a * (px + d.xOffset + 0.5), sy += a * (py + d.yOffset + 0.5), sum += a;
    }
  ASSERT_GT(sum, 0);
  x = sx / sum / d.scale;
  y = sy / sum / d.scale;
}

TEST_F(ProductArtTest, PickerMarkersCentreWhereThePickerPlacesThem) {
  double x = 0, y = 0;
  visibleCentre(firstLayer("colorpicker", "GradSelector"), x, y);
  EXPECT_NEAR(x, 15, 0.5);
  EXPECT_NEAR(y, 15, 0.5);
  visibleCentre(firstLayer("colorpicker", "SpectrumSelector"), x, y);
  EXPECT_NEAR(x, 16, 0.5);
  EXPECT_NEAR(y, 256, 1.0) << "the mark at the middle of its 512 units";
}

TEST_F(ProductArtTest, AllLayersTogetherStayUnder16MB) {
  int64_t bytes = 0;
  for (const char* name : kSets) {
    const CImageSet* s = set(name);
    ASSERT_NE(s, nullptr) << name;
    for (int32_t i = 0; i < s->imageCount(); ++i)
      for (int32_t l = 0; l < s->image(i)->layerCount(); ++l) {
        const CImageLayerData& d = s->image(i)->layer(l)->data;
        EXPECT_EQ(d.encoded, 0) << name << " image " << i << ": shipped sets are raw";
        bytes += d.pixels.length();
      }
  }
  EXPECT_LT(bytes, 16 << 20);
  std::printf("raw layer bytes of the %zu sets: %lld\n", std::size(kSets), static_cast<long long>(bytes));
}

// A PNG's width and height from its header; 0 x 0 when it is none.
void pngSize(const std::string& bytes, uint32_t& w, uint32_t& h) {
  w = h = 0;
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return;
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  w = be32(16);
  h = be32(20);
}

TEST_F(ProductArtTest, EverySetHasContactSheetsAtScales1And2) {
  for (const char* name : kSets) {
    SCOPED_TRACE(name);
    uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    pngSize(test::contentOf(std::string(ORV_SHEET_DIR "/") + name + "@1.png"), w1, h1);
    pngSize(test::contentOf(std::string(ORV_SHEET_DIR "/") + name + "@2.png"), w2, h2);
    EXPECT_GT(w1 * h1, 0u);
    // At scale 2 the images take four times the pixels, the labels the
    // same (the grid's shape may change).
    EXPECT_GT(uint64_t(w2) * h2, uint64_t(w1) * h1);
  }
}

} // namespace
} // namespace orv
