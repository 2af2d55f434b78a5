// The headless render pass: one picture however the window is cut into
// sectors, prepareDraw once per render, the views that do not paint, and
// views below full opacity laid over what lies beneath.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Other/CLinearBitmap.h"
#include "Support/CFillProbeView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CHeadlessRender.h"

namespace orv {
namespace {

using test::CFillProbeView;
using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("headless"));

class CHeadlessRenderTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(test::kFillProbeRows), nullptr);
  }
  static std::vector<uint8_t> bytes(const CLinearBitmap& b) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < b.height; ++y)
      out.insert(out.end(), b.pixel(0, y), b.pixel(0, y) + 4 * b.width);
    return out;
  }
  static std::vector<uint8_t> render(CView* root, int32_t w, int32_t h) {
    CLinearBitmap picture;
    EXPECT_EQ(errorLines(CHeadlessRender::render(root, picture, w, h)), std::vector<std::string>{});
    return bytes(picture);
  }
};

TEST_F(CHeadlessRenderTest, SectorsGiveTheSamePicture) {
  test::CViewTestTree tree;
  auto* back = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "back", {{"test-rgb", "203040"}});
  auto* box = tree.add<CFillProbeView>(back, "test:fill-probe", "box", {{"test-rgb", "c08010"}, {"spread", "2"}});
  auto* half = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "half",
                                        {{"test-rgb", "ffffff"}, {"draw-opacity", "0.5"}});
  ASSERT_TRUE(back && box && half);
  tree.place(back, {0, 0, 100, 80});
  tree.place(box, {30.4, 20.6, 41.3, 17.2});
  tree.place(half, {45, 5, 50, 70});
  const std::vector<uint8_t> whole = render(tree.window, 0, 0);
  ASSERT_EQ(whole.size(), size_t(100 * 80 * 4));
  struct Case {
    int32_t w, h;
  };
  for (const Case c : {Case{50, 0}, Case{0, 40}, Case{33, 17}, Case{1, 80}, Case{256, 128}})
    EXPECT_EQ(render(tree.window, c.w, c.h), whole) << c.w << " x " << c.h;
}

TEST_F(CHeadlessRenderTest, PreparesOncePerRenderAndSkipsWhatDoesNotPaint) {
  test::CViewTestTree tree;
  auto* refuses = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "refuses", {{"test-rgb", "ff0000"}});
  auto* thin = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "thin", {{"test-rgb", "00ff00"}});
  auto* shownAgain = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "shown-again", {{"test-rgb", "0000ff"}});
  auto* hidden = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "hidden", {{"test-rgb", "ffffff"}});
  ASSERT_TRUE(refuses && thin && shownAgain && hidden);
  refuses->paints = false;
  tree.place(refuses, {0, 0, 50, 50});
  tree.place(thin, {60, 0, 0.05, 50});
  tree.place(shownAgain, {0, 50, 50, 20});
  tree.place(hidden, {50, 50, 50, 30});
  ASSERT_EQ(errorLines(hidden->setAttrString(CString("is-hidden"), CString("1"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(shownAgain->setAttrString(CString("is-hidden"), CString("1"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(shownAgain->setAttrString(CString("is-hidden"), CString("0"), true)), std::vector<std::string>{});
  const std::vector<uint8_t> picture = render(tree.window, 16, 16);
  EXPECT_EQ(refuses->prepares, 1) << "once, however many sectors it spans";
  EXPECT_EQ(thin->prepares, 0);
  EXPECT_EQ(hidden->prepares, 0);
  EXPECT_EQ(shownAgain->prepares, 1);
  auto at = [&](int32_t x, int32_t y) { return std::vector<uint8_t>(&picture[size_t(4 * (y * 100 + x))], &picture[size_t(4 * (y * 100 + x)) + 3]); };
  EXPECT_EQ(at(10, 10), (std::vector<uint8_t>{0, 0, 0})) << "prepareDraw false paints nothing";
  EXPECT_EQ(at(10, 60), (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_EQ(at(70, 70), (std::vector<uint8_t>{0, 0, 0}));
}

// A view's "opacity" as the window's sectors apply it: none of a view at 0
// (a pop-over waiting to fade in), half of one at 0.5, all at 1; in sectors
// alike.
TEST_F(CHeadlessRenderTest, AViewsOpacityLaysItOverWhatLiesBeneath) {
  const struct {
    const char* opacity;
    uint8_t red;  // of white over black
  } cases[] = {{"0", 0}, {"0.5", 127}, {"1", 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opacity);
    test::CViewTestTree tree;
    auto* back = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "back", {{"test-rgb", "000000"}});
    auto* over = tree.add<CFillProbeView>(tree.window, "test:fill-probe", "over",
                                          {{"test-rgb", "ffffff"}, {"opacity", c.opacity}});
    ASSERT_TRUE(back && over);
    tree.place(back, {0, 0, 100, 80});
    tree.place(over, {20, 10, 50, 40});
    const std::vector<uint8_t> whole = render(tree.window, 0, 0);
    ASSERT_EQ(whole.size(), size_t(100 * 80 * 4));
    EXPECT_EQ(whole[size_t(4 * (30 * 100 + 40))], c.red);
    EXPECT_EQ(whole[size_t(4 * (30 * 100 + 10))], 0) << "beside it";
    EXPECT_EQ(render(tree.window, 33, 17), whole);
  }
}

} // namespace
} // namespace orv
