// The product's fonts and image sets: loaded with the shared tree, found by
// name, glyphs and images as the texts use them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "Products/ProductApplication.h"
#include "Support/CLogCapture.h"
#include "TandemEcho/CreatorTables.h"
#include "Core/EmbeddedResourceRow.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv {
namespace {

const char* const kFontObjects[] = {"base",  "button", "compact", "compact-small", "micro",
                                    "micro-sm", "micro-sm2", "small",     "title"};

class ProductGraphicsTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(test::startProductApplication(), nullptr);
    // Loading the fonts and sets logs nothing beyond start-up's two lines.
    const std::vector<std::string> lines = capture.take();
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
  }
  void TearDown() override {
    test::stopProductApplication();
  }

  static CFontObject* font(const char* name) {
    return dynamic_cast<CFontObject*>(
        CObject::getSharedRoot()->findObject(CString("shared::font.", CString(name))));
  }

  test::CLogCapture capture;
};

TEST_F(ProductGraphicsTest, EveryFontHas256GlyphImagesAndItsMetrics) {
  for (const char* name : kFontObjects) {
    CFontObject* object = font(name);
    ASSERT_NE(object, nullptr) << name;
    CFont* regular = object->getStyle(CFontObject::kRegular);
    ASSERT_NE(regular, nullptr) << name;
    EXPECT_EQ(object->measuringFont(), regular) << "captions measure with the regular style";
    EXPECT_EQ(regular->imageCount(), 256) << name;
    EXPECT_GT(regular->ascent, 0) << name;
    EXPECT_GT(regular->descent, 0) << name;
    EXPECT_GE(regular->height, regular->ascent + regular->descent) << name;
    EXPECT_EQ(regular->glyph(31), nullptr);
    EXPECT_NE(regular->glyph(164), nullptr) << name << ": the missing-glyph mark";
    EXPECT_EQ(regular->glyph(0x2603), regular->glyph(164));
    EXPECT_EQ(object->getStyle(CFontObject::kItalic), nullptr) << name;
    EXPECT_EQ(object->getStyle(CFontObject::kSuperscript), nullptr) << name;
  }
  EXPECT_NE(font("base")->getStyle(CFontObject::kBold), nullptr);
  EXPECT_EQ(font("compact")->getStyle(CFontObject::kBold), nullptr) << "a style not given is null";
}

TEST_F(ProductGraphicsTest, BaseGlyphsAreBakedFromTheOutlines) {
  const CFont* base = font("base")->measuringFont();
  const CImage* a = base->glyph('A');
  ASSERT_NE(a, nullptr);
  const CImageLayerData& d = a->layer(0)->data;
  EXPECT_GT(d.width, 0);
  EXPECT_GT(d.height, 0);
  EXPECT_GT(d.advance, 0);
  EXPECT_EQ(d.format, 1);
  EXPECT_EQ(d.sampleValue, 255);
  EXPECT_EQ(d.yOffset, -d.height) << "'A' stands on the baseline";
  EXPECT_EQ(d.pixels.length(), d.width * d.height);
  const CImageLayerData& space = base->glyph(' ')->layer(0)->data;
  EXPECT_EQ(space.width * space.height, 0);
  EXPECT_GT(space.advance, 0);
  // The bold style is wider.
  const CFont* bold = font("base")->getStyle(CFontObject::kBold);
  EXPECT_GE(bold->glyph('W')->layer(0)->data.advance, base->glyph('W')->layer(0)->data.advance);
}

TEST_F(ProductGraphicsTest, TheButtonFontIsBaseWithTheDeleteIconForTheGraveAccent) {
  const CFont* base = font("base")->measuringFont();
  const CFont* button = font("button")->measuringFont();
  ASSERT_NE(button, nullptr);
  for (uint32_t code = 32; code < 256; ++code) {
    const CImage* a = base->glyph(code);
    const CImage* b = button->glyph(code);
    ASSERT_EQ(a == nullptr, b == nullptr) << code;
    if (a == nullptr)
      continue;
    ASSERT_EQ(a->layerCount(), b->layerCount()) << code;
    bool same = true;
    for (int32_t l = 0; l < a->layerCount(); ++l) {
      const CImageLayerData &x = a->layer(l)->data, &y = b->layer(l)->data;
      same = same && x.width == y.width && x.height == y.height && x.advance == y.advance &&
             x.pixels == y.pixels;
    }
    EXPECT_EQ(same, code != 96) << code;
  }
  // The icon: 10 units, its layers at scales 1 and 2, standing on the baseline.
  const CImage* icon = button->glyph(96);
  ASSERT_EQ(icon->layerCount(), 2);
  EXPECT_EQ(icon->layer(0)->data.width, 10);
  EXPECT_EQ(icon->layer(0)->data.advance, 11);
  EXPECT_EQ(icon->layer(1)->data.width, 20);
  EXPECT_EQ(icon->layer(1)->data.scale, 2.0);
}

TEST_F(ProductGraphicsTest, FindImageInTheButtonSet) {
  CImage* hr = CImageSetObject::findImage("is.button", "HR", false);
  ASSERT_NE(hr, nullptr);
  const auto* set = dynamic_cast<CImageSetObject*>(CObject::getSharedRoot()->findObject(CString("shared::is.button")));
  ASSERT_NE(set, nullptr);
  CImage* first = set->getImageSet().image(0);
  EXPECT_EQ(hr, first);
  EXPECT_EQ(CImageSetObject::findImage("is.button", "", false), first);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(CImageSetObject::findImage("is.button", "Nope", true), first);
  EXPECT_EQ(CImageSetObject::findImage("is.button", "Nope", false), nullptr);
  EXPECT_EQ(capture.take(), (std::vector<std::string>{"Range not found <Nope>", "Range not found <Nope>"}));
  EXPECT_EQ(CImageSetObject::findImage("is.nothing", "HR", true), nullptr);
  EXPECT_EQ(CImageSetObject::findImage("font.base", "HR", true), nullptr) << "not an image set";

  const char* const names[] = {"HR",        "DynListArrow", "ArrowRight",     "ArrowSm",
                               "ListArrow", "Color",        "IconLMB",        "IconLMBD",
                               "IconRMB",   "GlyphUndo",    "GlyphRedo",      "GlyphArrowLeft",
                               "GlyphArrowRight", "DynListCircle"};
  for (const char* name : names) {
    CImage* image = CImageSetObject::findImage("is.button", name, false);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_GT(image->layer(0)->data.width, 0) << name;
  }
  CImage* rmb = CImageSetObject::findImage("is.button", "IconRMB", false);
  ASSERT_NE(rmb->findLayer(2), nullptr) << "the layer a text asks for as [2]";
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ProductGraphicsTest, ObjectsKeepWhatTheyHeldWhenANewResourceFails) {
  auto* object = dynamic_cast<CImageSetObject*>(CObject::getSharedRoot()->findObject(CString("shared::is.button")));
  ASSERT_NE(object, nullptr);
  CByteArray before;
  ASSERT_EQ(object->getImageSet().saveMemory(before), nullptr);
  CAttrValue missing;
  missing.setText("../../../Gfx/Imagesets/nothing.is");
  CError* err = object->setAttr(nullptr, "src", missing);
  ASSERT_NE(err, nullptr);
  CError::release(err);
  CByteArray after;
  ASSERT_EQ(object->getImageSet().saveMemory(after), nullptr);
  EXPECT_TRUE(after == before);
  // A font resource is no image set: refused, the set stays.
  CAttrValue fontFile;
  fontFile.setText("../../../Gfx/Fonts/base.fnt");
  err = object->setAttr(nullptr, "src", fontFile);
  ASSERT_NE(err, nullptr);
  CError::release(err);
  EXPECT_EQ(object->getImageSet().imageCount(), 17);

  CFontObject* base = font("base");
  CFont* regular = base->getStyle(CFontObject::kRegular);
  err = base->setAttr(nullptr, "regular", missing);
  ASSERT_NE(err, nullptr);
  CError::release(err);
  EXPECT_EQ(base->getStyle(CFontObject::kRegular), regular);
}

} // namespace
} // namespace orv
