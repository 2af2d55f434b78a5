// The knob labels: captions on their circle around the knob's centre at
// window scales 1 and 2, one title straight above, slots that follow the
// value list as it shrinks and grows, small circles, and the background.

#include "UI/Controls/CKnobLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/COrvMemAllocator.h"
#include "Core/CStringArray.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CValueList.h"
#include "UI/Controls/CCaption.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("knoblabels"));

constexpr double kPi = 3.141592653589793;

// The caption template "test:label" (overlay, compact, in "ui.font") and
// "test:view", which makes no caption.
std::vector<std::string> templates(CDataSetBuilder& b) {
  return {b.templ("test:label", "ui:caption",
                  b.element({{"placement", "overlay"},
                             {"width", "compact"},
                             {"height", "compact"},
                             {"font-name", "ui.font"},
                             {"text-alignment", "left"},
                             {"text-alignment-v", "top"}})),
          b.templ("test:view", "ui:view", b.element({}))};
}

// A font whose glyph "A" advances 4 pixels per unit, 8 units high; an
// image set "is.test" of one white 7 x 5 image.
void addResources(CViewTestTree& tree) {
  auto* font = dynamic_cast<CFontObject*>(tree.addObject(tree.ui, "font", "font"));
  ASSERT_NE(font, nullptr);
  CFont* f = orvNew<CFont>();
  for (int i = 0; i <= 'A'; ++i)
    f->images.addImage();
  CImageLayerData& glyph = f->images.image('A')->addLayer()->data;
  const uint32_t pixels[6] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  ASSERT_EQ(glyph.setPixels(2, 3, 0, -3, 1.0, 0, 1, 255, pixels, 32), nullptr);
  glyph.advance = 4.0;
  f->ascent = 6.0;
  f->descent = 2.0;
  f->height = 8.0;
  font->style[CFontObject::kRegular] = f;
  CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
  auto* set = tree.add<CImageSetObject>(group, "imageset", "test");
  ASSERT_NE(set, nullptr);
  std::vector<uint32_t> white(7 * 5, 0xFFFFFFFFu);
  ASSERT_EQ(set->set.addImage()->addLayer()->data.setPixels(7, 5, 0, 0, 1.0, 0, 4, 255, white.data(), 32), nullptr);
}

class CKnobLabelsTest : public CViewTestFixture {
protected:
  struct CRing {
    CView* knob = nullptr;
    CKnobLabels* labels = nullptr;
    CValueList* scale = nullptr;
  };

  // A 74-unit knob at (100, 60) units with the product's centre, its labels
  // made as a data set makes them (the value list "scale" before initChilds)
  // over the titles.
  static CRing ring(CViewTestTree& tree, double s, const std::vector<std::string>& titles,
                    const CViewTestTree::Attrs& extra = {}) {
    CRing r;
    tree.window->getArea().setScale(s, 1.0);
    tree.place(tree.window, CViewRect{0, 0, 400 * s, 300 * s});
    r.knob = tree.add<CView>(tree.window, "ui:view", "knob",
                             {{"center-x", "0.5"}, {"center-y", "0.4527027027027027"}, {"image-set", "is.test"}});
    if (r.knob == nullptr)
      return r;
    tree.place(r.knob, {100 * s, 60 * s, 74 * s, 74 * s});
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(r.knob->addChild(made, CString("ui:knob-labels"), CString("knob-labels"), false)),
              std::vector<std::string>{});
    r.labels = dynamic_cast<CKnobLabels*>(made);
    if (r.labels == nullptr)
      return r;
    CViewTestTree::Attrs attrs{{"label-radius", "38.5"}, {"label-tag", "test:label"}, {"image-set", "is.test"},
                               {"crop", "0"},           {"pic-alignment-target", "^"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    for (const auto& [name, text] : attrs)
      EXPECT_EQ(r.labels->setAttrStringFromDataSet(CString(name.c_str()), CString(text.c_str()), false), nullptr);
    EXPECT_EQ(errorLines(r.labels->init()), std::vector<std::string>{});
    EXPECT_EQ(errorLines(r.labels->postInit()), std::vector<std::string>{});
    r.scale = tree.add<CValueList>(r.labels, "ui:value-list-manual", "scale");
    setTitles(r, titles);
    EXPECT_EQ(errorLines(r.labels->initChilds()), std::vector<std::string>{});
    tree.place(r.labels, {92 * s, 52 * s, 90 * s, 90 * s});
    return r;
  }
  static void setTitles(CRing& r, const std::vector<std::string>& titles) {
    CStringArray list;
    for (const std::string& t : titles)
      list.add(CString(t.c_str()));
    EXPECT_EQ(errorLines(r.scale->setValues(list)), std::vector<std::string>{});
  }
  static std::vector<std::string> titlesOf(const CRing& r) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < r.labels->getSlotCount(); ++i)
      out.push_back(r.labels->getSlot(i) != nullptr ? str(r.labels->getSlot(i)->getTitle()) : "-");
    return out;
  }
};

TEST_F(CKnobLabelsTest, SevenTitlesStandOnTheCircleFromLowerLeftOverTheTopToLowerRight) {
  const double degrees[] = {-36, 6, 48, 90, 132, 174, 216};
  for (int i = 0; i < 7; ++i)
    EXPECT_NEAR(CKnobLabels::angleOf(i, 7) * 180 / kPi, degrees[i], 1e-9) << i;
  for (double s : {1.0, 2.0}) {
    SCOPED_TRACE(s);
    CViewTestTree tree({}, {}, templates);
    addResources(tree);
    CRing r = ring(tree, s, {"A", "AA", "AAA", "AAAA", "AAA", "AA", "A"});
    ASSERT_NE(r.labels, nullptr);
    ASSERT_EQ(r.labels->getSlotCount(), 7);
    const double cx = (100 + 37) * s, cy = (60 + 74 * 0.4527027027027027) * s;
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      CCaption* c = r.labels->getSlot(i);
      ASSERT_NE(c, nullptr);
      const CViewRect& rect = c->getArea().getRect();
      // The caption is as large as its text at the window scale.
      EXPECT_DOUBLE_EQ(rect.width, 4 * s * double(i < 4 ? i + 1 : 7 - i));
      EXPECT_DOUBLE_EQ(rect.height, 8 * s);
      const double x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
      EXPECT_NEAR(std::hypot(x - cx, y - cy), 38.5 * s, 1.0);
      // Window y grows downwards: the centre stands at (cx - cos, cy - sin).
      const double theta = std::atan2(cy - y, cx - x);
      EXPECT_NEAR(std::remainder(theta - degrees[i] * kPi / 180, 2 * kPi), 0.0, std::asin(1.0 / (38.5 * s)) + 1e-9);
    }
    const CViewRect& top = r.labels->getSlot(3)->getArea().getRect();
    EXPECT_NEAR(top.x + top.width / 2, cx, 0.5) << "the middle title straight above";
    EXPECT_LT(top.y + top.height / 2, cy);
  }
}

TEST_F(CKnobLabelsTest, OneTitleStandsStraightAbove) {
  CViewTestTree tree({}, {}, templates);
  addResources(tree);
  CRing r = ring(tree, 1.0, {"AA"});
  ASSERT_NE(r.labels, nullptr);
  ASSERT_EQ(r.labels->getSlotCount(), 1);
  const CViewRect& rect = r.labels->getSlot(0)->getArea().getRect();
  EXPECT_NEAR(rect.x + rect.width / 2, 137, 0.5);
  EXPECT_NEAR(rect.y + rect.height / 2, 60 + 74 * 0.4527027027027027 - 38.5, 1.0);
}

TEST_F(CKnobLabelsTest, SlotsFollowTheValueList) {
  CViewTestTree tree({}, {}, templates);
  addResources(tree);
  CRing r = ring(tree, 1.0, {"0", "1", "2", "3", "4", "5", "6"});
  ASSERT_NE(r.labels, nullptr);
  std::vector<CCaption*> first;
  for (int i = 0; i < 7; ++i)
    first.push_back(r.labels->getSlot(i));
  // 7 -> 5: slots 5 and 6 go (their captions released), the rest re-titled
  // and placed on the five positions.
  const CViewRect before = first[1]->getArea().getRect();
  setTitles(r, {"a", "b", "c", "d", "e"});
  ASSERT_EQ(tree.window->updateLayout(), nullptr);
  EXPECT_EQ(titlesOf(r), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(r.labels->getSlot(i), first[i]) << i;
  EXPECT_FALSE(first[1]->getArea().getRect() == before) << "slot 1 moves from 6 to 27 degrees";
  // Back to 7: two new captions.
  setTitles(r, {"a", "b", "c", "d", "e", "f", "g"});
  EXPECT_EQ(titlesOf(r), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(r.labels->getSlot(i), first[i]) << i;
  for (int i = 5; i < 7; ++i) {
    EXPECT_NE(r.labels->getSlot(i), first[5]) << i;
    EXPECT_NE(r.labels->getSlot(i), first[6]) << i;
  }
}

TEST_F(CKnobLabelsTest, SmallCirclesFillEveryThirdSlotAndDrawNoBackground) {
  for (bool small : {false, true}) {
    SCOPED_TRACE(small);
    CViewTestTree tree({}, {}, templates);
    addResources(tree);
    CRing r = ring(tree, 1.0, {"0", "1", "2", "3", "4", "5", "6", "7"},
                   {{"use-small-circles", small ? "true" : "false"}});
    ASSERT_NE(r.labels, nullptr);
    EXPECT_EQ(titlesOf(r), small ? (std::vector<std::string>{"0", "-", "-", "3", "-", "-", "6", "-"})
                                 : (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    // The background is aligned as the knob's own image: at the knob's corner.
    ASSERT_TRUE(r.labels->runPrepareDraw());
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(400, 300, true), nullptr);
    r.labels->paint(CPaintContext{&bitmap, 0, 0, CIntRect{0, 0, 400, 300}, 0});
    EXPECT_EQ(bitmap.pixel(100, 60)[0], small ? 0 : 255);
    EXPECT_EQ(bitmap.pixel(99, 60)[0], 0);
  }
}

TEST_F(CKnobLabelsTest, ALabelTemplateThatMakesNoCaptionIsAnErrorAndAMissingListLaysOutNothing) {
  {
    CViewTestTree tree({}, {}, templates);
    addResources(tree);
    CRing r = ring(tree, 1.0, {}, {{"label-tag", "test:view"}});
    ASSERT_NE(r.labels, nullptr);
    CStringArray list;
    list.add(CString("0"));
    const std::vector<std::string> lines = errorLines(r.scale->setValues(list));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Object of invalid class created (child tag 'test:view', child name 'label')"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(r.labels->getSlotCount(), 0);
    EXPECT_EQ(r.labels->findChild(CString("label")), nullptr) << "the wrong object is not kept";
  }
  {
    CLogCapture log;
    CViewTestTree tree({}, {}, templates);
    addResources(tree);
    CView* knob = tree.add<CView>(tree.window, "ui:view", "knob");
    ASSERT_NE(knob, nullptr);
    auto* labels = tree.add<CKnobLabels>(knob, "ui:knob-labels", "knob-labels", {{"label-tag", "test:label"}});
    ASSERT_NE(labels, nullptr);
    tree.place(labels, {0, 0, 90, 90});
    EXPECT_EQ(labels->getSlotCount(), 0);
    EXPECT_NE(log.text().find("Target object not found"), std::string::npos) << log.text();
  }
}

} // namespace
} // namespace orv::test
