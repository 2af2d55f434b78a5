// What a knob draws: the style its image set's names choose, the frames of
// each style for a value, the zero marker, the glow's opacity, the pointer
// ramp and the colour slots; pixels through the headless render pass.

#include "UI/Controls/CKnob.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CKnobTestSupport.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "UI/CColorTable.h"
#include "UI/CHeadlessRender.h"
#include "UI/CViewColorSlot.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("knobdraw"));

class CKnobDrawTest : public CKnobFixture {
protected:
  // An image of layers, each w x h of one opaque grey (format 4) or, for
  // grey < 0, transparent.
  static void addImage(CImageSet& set, std::vector<int> greys, int32_t w = 74, int32_t h = 74) {
    CImage* image = set.addImage();
    for (int grey : greys) {
      const uint32_t g = uint32_t(grey < 0 ? 0 : grey);
      std::vector<uint32_t> pixels(size_t(w) * h, grey < 0 ? 0u : 0xFF000000u | g << 16 | g << 8 | g);
      CImageLayer* layer = image->addLayer();
      ASSERT_EQ(layer->data.setPixels(w, h, 0, 0, 1.0, 0, 4, 255, pixels.data(), 32), nullptr);
    }
  }
  CImageSet& imageSet(const char* name) {
    if (isGroup == nullptr)
      isGroup = make(ui, "core:object", "is", {});
    return static_cast<CImageSetObject*>(make(isGroup, "imageset", name, {}))->set;
  }
  // style 1: 11 frames of three layers, frame i grey 20 x i, range "strip".
  void strip() {
    CImageSet& set = imageSet("strip");
    for (int i = 0; i <= 10; ++i)
      addImage(set, {20 * i, -1, -1});
    set.names.set(CString("strip"), 0, 10);
  }
  // style 2: image 0 the knob, then "BG", ten "Base", eleven "LED" and
  // "Indicator", one "Color", "ColorHover", "Hairline", "HairlineZero".
  void layered(bool teethToo) {
    CImageSet& set = imageSet("layered");
    int32_t at = 0;
    auto range = [&](const char* name, int32_t count) {
      for (int32_t i = 0; i < count; ++i)
        addImage(set, {-1}, 4, 4);
      set.names.set(CString(name), at, at + count - 1);
      at += count;
    };
    range("Knob", 1);
    range("BG", 1);
    range("Base", 10);
    range("LED", 11);
    range("Indicator", 11);
    range("Color", 1);
    range("ColorHover", 1);
    range("Hairline", 1);
    range("HairlineZero", 1);
    if (teethToo)
      range("KnobTeeth", 4);
  }
  // style 4: "KnobPointer" 0..9, "KnobTeeth" 10..13, "KnobLight" 14..23,
  // "KnobStatic" 24, "KnobStaticColor" 25.
  void toothed() {
    CImageSet& set = imageSet("toothed");
    for (int i = 0; i < 26; ++i)
      addImage(set, {-1}, 4, 4);
    set.names.set(CString("KnobPointer"), 0, 9);
    set.names.set(CString("KnobTeeth"), 10, 13);
    set.names.set(CString("KnobLight"), 14, 23);
    set.names.set(CString("KnobStatic"), 24, 24);
    set.names.set(CString("KnobStaticColor"), 25, 25);
  }
  CKnob* drawn(const char* set, const char* range, double value, const CParamFixture& desc = CParamFixture()) {
    CParamBridge* b = bridge((std::string(set) + "-bridge").c_str(), "plugin.delay");
    inform(b, desc);
    CKnob* k = knob(set, {{"bridge", std::string("ui.") + set + "-bridge"}, {"group-selector", "ui.groupsel"}},
                    {{"image-set", std::string("ui.is.") + set}, {"image-set-range", range}});
    if (value >= 0)
      k->getUIParam()->setNormValue(0, -1, rec(value));
    EXPECT_TRUE(k->runPrepareDraw());
    return k;
  }
  static std::vector<int> images(CKnob* k) {
    std::vector<int> out;
    for (const CKnob::CDrawItem& item : k->getDrawItems())
      out.push_back(item.image);
    return out;
  }

  CObject* isGroup = nullptr;
};

TEST_F(CKnobDrawTest, TheImageSetsNamesChooseTheStyle) {
  strip();
  layered(false);
  imageSet("both");
  layered(true);
  struct Case {
    const char* set;
    int style;
  } cases[] = {{"strip", 1}, {"layered", 2}};
  for (const Case& c : cases)
    EXPECT_EQ(drawn(c.set, "", 0.5)->getStyle(), c.style) << c.set;
}

TEST_F(CKnobDrawTest, AnImageSetWithTeethAndBackgroundIsStyleFour) {
  CImageSet& set = imageSet("both");
  addImage(set, {-1}, 4, 4);
  set.names.set(CString("BG"), 0, 0);
  set.names.set(CString("KnobTeeth"), 0, 0);
  EXPECT_EQ(drawn("both", "", 0.5)->getStyle(), 4);
}

TEST_F(CKnobDrawTest, StyleTwoTurnsItsBasePatternEveryTenDegrees) {
  layered(false);
  // Base is 2..11: frame k of it is image 2 + k.
  struct Case {
    double v;
    int base;
    int led;  // image of LED (12..22) and Indicator (23..33) frame
  } cases[] = {{0, 5, 0}, {1 / 270.0, 6, 0}, {0.5, 0, 5}, {1, 5, 10}, {-1, 0, 0}};
  CKnob* k = drawn("layered", "Knob", 0.0);
  for (const Case& c : cases) {
    k->getUIParam()->setNormValue(0, -1, rec(c.v < 0 ? 0 : c.v));
    if (c.v < 0) { // before the first report
      bridge("uninformed", "plugin.delay");
      CKnob* fresh = knob("fresh", {{"bridge", "ui.uninformed"}, {"group-selector", "ui.groupsel"}},
                          {{"image-set", "ui.is.layered"}, {"image-set-range", "Knob"}});
      ASSERT_EQ(fresh->getNormValue(), -1.0);
      EXPECT_TRUE(fresh->runPrepareDraw());
      k = fresh;
    } else {
      EXPECT_TRUE(k->runPrepareDraw());
    }
    // hairline, knob, base, LED, colour, indicator (no marker, no glow)
    EXPECT_THAT(images(k), ElementsAre(36, 0, 2 + c.base, 12 + c.led, 34, 23 + c.led)) << c.v;
  }
}

TEST_F(CKnobDrawTest, StyleFourKeepsItsFramesInRangeAndTurnsTheTeethWithThePointer) {
  toothed();
  struct Case {
    double v;
    int teeth, pointer;
  } cases[] = {{0, 10, 0}, {0.5, 11, 5}, {1, 11, 9}, {-1, 10, 0}};
  for (const Case& c : cases) {
    CKnob* k = c.v < 0 ? nullptr : drawn("toothed", "", c.v);
    if (k == nullptr) {
      bridge("uninformed", "plugin.delay");
      k = knob("fresh", {{"bridge", "ui.uninformed"}}, {{"image-set", "ui.is.toothed"}});
      EXPECT_TRUE(k->runPrepareDraw());
    }
    // static, teeth, pointer, static colour, light
    EXPECT_THAT(images(k), ElementsAre(24, c.teeth, c.pointer, 25, 14 + c.pointer)) << c.v;
    k->getParent()->destroy();
    if (CObject* used = ui->findChild(CString("toothed-bridge")))
      used->destroy();
  }
}

TEST_F(CKnobDrawTest, TheZeroMarkerSitsAtTheDisplayedZero) {
  layered(false);
  struct Case {
    double min, max;
    bool shown;
  } cases[] = {{-30, 12, true}, {-100, 100, false}, {-12, 12, false}, {-24, 0, false}, {-48, -1, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    CParamFixture desc;
    desc.min = c.min;
    desc.max = c.max;
    desc.defaults = {c.min};
    desc.groups = {{c.min}};
    const std::string name = "b" + std::to_string(n++);
    CParamBridge* b = bridge(name.c_str(), "plugin.gain");
    inform(b, desc);
    CKnob* k = knob((name + "k").c_str(), {{"bridge", "ui." + name}, {"group-selector", "ui.groupsel"}},
                    {{"image-set", "ui.is.layered"}, {"image-set-range", "Knob"}});
    int32_t ix = 0, iy = 0, zx = 0, zy = 0;
    k->getImagePos(ix, iy);
    k->getZeroMarkerPos(zx, zy);
    if (c.shown) {
      EXPECT_EQ(zx - ix, 28);
      EXPECT_EQ(zy - iy, -17);
      ASSERT_TRUE(k->runPrepareDraw());
      EXPECT_EQ(images(k)[1], 37) << "the marker follows the hairline";
      EXPECT_EQ(k->getDrawItems()[1].x, zx);
    } else {
      EXPECT_EQ(zx, 0);
      EXPECT_EQ(zy, 0);
    }
  }
}

TEST_F(CKnobDrawTest, TheMarkerAppearsWhenTheInformationArrives) {
  layered(false);
  CParamBridge* b = bridge("wet-bridge", "plugin.wetgain");
  CKnob* k = knob("wet", {{"bridge", "ui.wet-bridge"}, {"group-selector", "ui.groupsel"}},
                  {{"image-set", "ui.is.layered"}, {"image-set-range", "Knob"}});
  int32_t zx = -1, zy = -1;
  k->getZeroMarkerPos(zx, zy);
  EXPECT_EQ(zx, 0) << "no range yet: both ends read 0";
  EXPECT_EQ(zy, 0);
  CParamFixture desc;
  desc.min = -30;
  desc.max = 12;
  desc.defaults = {0};
  desc.groups = {{0}};
  inform(b, desc);
  int32_t ix = 0, iy = 0;
  k->getImagePos(ix, iy);
  k->getZeroMarkerPos(zx, zy);
  EXPECT_EQ(zx - ix, 28);
  EXPECT_EQ(zy - iy, -17);
}

TEST_F(CKnobDrawTest, TheGlowIsDrawnAtItsLevelTimesTheGlowColoursOpacity) {
  layered(false);
  ASSERT_EQ(palette->lookup(CString("KnobHoverGlow"))->setAttrString(CString("opacity"), CString("0.8"), true),
            nullptr);
  CKnob* k = drawn("layered", "Knob", 0.5);
  EXPECT_EQ(images(k).size(), 6u) << "no glow item at level 0";
  sink.clock = 1.0;
  ASSERT_EQ(run(k, "mouse-move", {{"x", "37"}, {"y", "33.5"}}), "");
  sink.clock = 1.075;
  ASSERT_EQ(run(k, "window-render"), "");
  ASSERT_NEAR(k->getGlowLevel(), 0.5, 1e-9);
  ASSERT_TRUE(k->runPrepareDraw());
  ASSERT_EQ(images(k).size(), 7u);
  EXPECT_EQ(images(k)[2], 35) << "ColorHover above the knob";
  EXPECT_NEAR(k->getDrawItems()[2].opacity, 0.4, 1e-9);
}

TEST_F(CKnobDrawTest, StyleOneShowsTheFrameOfItsValue) {
  strip();
  struct Case {
    double v;
    int grey;
  } cases[] = {{0.5, 100}, {-1, 0}, {1, 200}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    CKnob* k = nullptr;
    if (c.v < 0) {
      bridge("uninformed", "plugin.delay");
      k = knob(("fresh" + std::to_string(n++)).c_str(), {{"bridge", "ui.uninformed"}},
               {{"image-set", "ui.is.strip"}, {"image-set-range", "strip"}});
    } else {
      k = drawn("strip", "strip", c.v);
    }
    CLinearBitmap picture;
    ASSERT_EQ(takeMessage(CHeadlessRender::render(window, picture, 0, 0)), "");
    EXPECT_EQ(picture.pixel(37, 37)[0], c.grey);
    EXPECT_EQ(picture.pixel(37, 37)[1], c.grey);
    k->getParent()->destroy();
  }
}

TEST_F(CKnobDrawTest, ThePointerRampFollowsTheSwatchColourOnlyWhenItChanges) {
  toothed();
  CObject* swatch = make(ui, "ui:color-swatch", "swatch", {{"colors", "Pointer"}});
  ASSERT_EQ(takeMessage(swatch->runPendingAttrHandlers()), "");
  CParamBridge* b = bridge("p-bridge", "plugin.delay");
  inform(b, CParamFixture());
  CKnob* k = knob("p", {{"bridge", "ui.p-bridge"}},
                  {{"image-set", "ui.is.toothed"}, {"color-swatch", "ui.swatch"}, {"is-use-knob-pointer-color", "true"}});
  ASSERT_TRUE(k->runPrepareDraw());
  const int32_t built = k->getPointerRamp().changeCounter();
  EXPECT_GT(built, 0);
  EXPECT_EQ(str(k->getColorSlot()->getTable().slotName(2)), "RAW");
  ASSERT_TRUE(k->runPrepareDraw());
  EXPECT_EQ(k->getPointerRamp().changeCounter(), built) << "no change, no rebuild";
  ASSERT_EQ(palette->lookup(CString("Pointer"))->setAttrString(CString("tone"), CString("FF0000"), true), nullptr);
  ASSERT_TRUE(k->runPrepareDraw());
  EXPECT_EQ(k->getPointerRamp().changeCounter(), built + 1);
}

TEST_F(CKnobDrawTest, AKnobWithoutASwatchNamesSlotTwoNothing) {
  strip();
  CKnob* k = drawn("strip", "strip", 0.5);
  const CColorTable& table = k->getColorSlot()->getTable();
  EXPECT_EQ(str(table.slotName(0)), "");
  EXPECT_EQ(str(table.slotName(1)), "Indicator");
  EXPECT_EQ(str(table.slotName(2)), "/");
  EXPECT_EQ(str(table.slotName(3)), "/RulerLabelText");
  EXPECT_EQ(str(table.slotName(4)), "/KnobHoverGlow");
}

TEST(CKnobColorTableTest, ThePointerRampRaisesSaturationThenBrightness) {
  struct Case {
    double r, g, b;
    int entry;
    int expected[4];
  } cases[] = {
      {0.3, 0.6, 0.9, 0, {0, 0, 0, 255}},
      {1, 0, 0, 255, {255, 0, 0, 255}},
      {1, 0, 0, 128, {128, 0, 0, 255}},
      {0.5, 0.5, 0.5, 255, {172, 172, 172, 255}}, // saturation 0 stays grey, value x 1.35
      {0.5, 0.5, 0.5, 100, {50, 50, 50, 255}},
      {0.5, 0.5, 0.5, 243, {164, 164, 164, 255}}, // the raise is complete from 243 on
  };
  for (const Case& c : cases) {
    CColor ramp;
    ramp.opacity = 0.25;
    CKnob::buildColorTable(ramp, c.r, c.g, c.b);
    const uint8_t* e = ramp.entry(c.entry);
    EXPECT_THAT((std::vector<int>{e[0], e[1], e[2], e[3]}),
                ElementsAre(c.expected[0], c.expected[1], c.expected[2], c.expected[3]))
        << c.r << " " << c.entry;
    EXPECT_EQ(ramp.opacity, 1.0);
    EXPECT_EQ(ramp.changeCounter(), 1);
  }
}

} // namespace
} // namespace orv::test
