#include "Platform/CDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/CHeadlessDisplay.h"

namespace orv::plat {
namespace {

TEST(CDisplay, BackingFactorFromResources) {
  struct {
    const char* resources;
    double factor;
  } cases[] = {
      {"Xft.dpi:\t96\n", 1.0},
      {"Xft.dpi:\t192\n", 2.0},
      {"Xft.dpi:\t144\n", 1.5},
      {"Xft.dpi: 120", 1.25},
      // 1.125 and 1.375: halves round away from zero.
      {"Xft.dpi:\t108\n", 1.25},
      {"Xft.dpi:\t132\n", 1.5},
      {"Xft.dpi:\t100.8\n", 1.0},
      {"  Xft.dpi :\t168.0\n", 1.75},
      // Among other entries; the last one wins.
      {"Xft.antialias:\t1\nXft.dpi:\t96\nXft.hinting:\t1\nXft.dpi:\t192\nXcursor.size:\t24\n", 2.0},
      // Kept within 1 to 3.
      {"Xft.dpi:\t48\n", 1.0},
      {"Xft.dpi:\t384\n", 3.0},
      {"Xft.dpi:\t99999999999999999999\n", 3.0},
      // Missing or no positive number.
      {"", 1.0},
      {"Xcursor.size:\t24\n", 1.0},
      {"Xft.dpi:\t0\n", 1.0},
      {"Xft.dpi:\t-192\n", 1.0},
      {"Xft.dpi:\tnan\n", 1.0},
      {"Xft.dpi:\n", 1.0},
      {"Xft.dpi\t192\n", 1.0},
      {"Xft.dpis:\t192\n", 1.0},
      {"Xft.dpi", 1.0},
  };
  for (const auto& c : cases) {
    const std::string text = c.resources;
    EXPECT_DOUBLE_EQ(CDisplay::backingFactorFromResources(text.data(), text.size()), c.factor) << text;
  }
  EXPECT_DOUBLE_EQ(CDisplay::backingFactorFromResources(nullptr, 0), 1.0);
  // Only the given bytes count: the text need not end in a NUL.
  const std::string cut = "Xft.dpi:\t2400";
  EXPECT_DOUBLE_EQ(CDisplay::backingFactorFromResources(cut.data(), cut.size() - 1), 2.5);
}

class CHeadlessDisplayTest : public ::testing::Test {
protected:
  void SetUp() override { display.reset(); }
  void TearDown() override {
    display.reset();
    CDisplay::setCurrent(nullptr);
  }

  static CDisplay::CScreen screen(double x, double y, double w, double h, bool isMain) {
    CDisplay::CScreen s;
    s.frame = CDisplay::CFrame{x, y, w, h};
    s.visible = CDisplay::CFrame{x, y + 30.0, w, h - 30.0};
    s.isMain = isMain;
    return s;
  }

  CHeadlessDisplay& display = CHeadlessDisplay::instance();
};

TEST_F(CHeadlessDisplayTest, HeadlessUnlessABackendIsInstalled) {
  EXPECT_EQ(&CDisplay::current(), &display);
  CHeadlessDisplay other;
  CDisplay::setCurrent(&other);
  EXPECT_EQ(&CDisplay::current(), &other);
  CDisplay::setCurrent(nullptr);
  EXPECT_EQ(&CDisplay::current(), &display);
}

TEST_F(CHeadlessDisplayTest, PointerAsSetAndKeptWhenUnreadable) {
  display.setPointer(100.5, -20.0);
  display.setButtons(CDisplay::kButtonLeft | CDisplay::kButtonRight);
  display.setModifiers(CDisplay::kModShift);
  CDisplay::CPointerState state;
  ASSERT_TRUE(CDisplay::current().queryPointer(state));
  EXPECT_DOUBLE_EQ(state.x, 100.5);
  EXPECT_DOUBLE_EQ(state.y, -20.0);
  EXPECT_EQ(state.buttons, CDisplay::kButtonLeft | CDisplay::kButtonRight);
  EXPECT_EQ(state.modifiers, CDisplay::kModShift);

  display.setUnreadable(true);
  display.setPointer(1.0, 2.0);
  EXPECT_FALSE(display.queryPointer(state));
  EXPECT_DOUBLE_EQ(state.x, 100.5);
  EXPECT_EQ(display.pointerQueries(), 2);
  std::vector<CDisplay::CScreen> all;
  EXPECT_FALSE(display.screens(all));
  EXPECT_TRUE(all.empty());
}

TEST_F(CHeadlessDisplayTest, BackingFactorIsNotClamped) {
  EXPECT_DOUBLE_EQ(display.backingFactor(), 1.0);
  for (double b : {2.0, 0.005, 7.5}) {
    display.setBackingFactor(b);
    EXPECT_DOUBLE_EQ(CDisplay::current().backingFactor(), b);
  }
}

TEST_F(CHeadlessDisplayTest, CursorCallsAreCounted) {
  EXPECT_FALSE(display.isCursorHidden());
  display.hideCursor();
  EXPECT_TRUE(display.isCursorHidden());
  display.showCursor();
  display.showCursor();
  EXPECT_FALSE(display.isCursorHidden());
  EXPECT_EQ(display.cursorHides(), 1);
  EXPECT_EQ(display.cursorShows(), 2);
  display.reset();
  EXPECT_EQ(display.cursorHides(), 0);
  EXPECT_EQ(display.cursorShows(), 0);
}

TEST_F(CHeadlessDisplayTest, ScreenAtAPoint) {
  CDisplay::CScreen found;
  ASSERT_TRUE(display.screenAt(5000.0, 5000.0, found));
  EXPECT_TRUE(found.isMain);
  EXPECT_DOUBLE_EQ(found.frame.width, 1440.0);

  // A second screen left of the main one.
  display.setScreens({screen(-1280.0, 0.0, 1280.0, 1024.0, false), screen(0.0, 0.0, 1920.0, 1080.0, true)});
  struct {
    double x, y;
    double frameX;
  } cases[] = {
      {-1.0, 10.0, -1280.0},   {-1280.0, 0.0, -1280.0}, {0.0, 0.0, 0.0},
      {1919.0, 1079.0, 0.0},   {1920.0, 10.0, 0.0},     {-500.0, 1030.0, 0.0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(display.screenAt(c.x, c.y, found));
    EXPECT_DOUBLE_EQ(found.frame.x, c.frameX) << c.x << ", " << c.y;
  }
  // No main screen: the first.
  display.setScreens({screen(100.0, 0.0, 800.0, 600.0, false), screen(900.0, 0.0, 800.0, 600.0, false)});
  ASSERT_TRUE(display.screenAt(0.0, 0.0, found));
  EXPECT_DOUBLE_EQ(found.frame.x, 100.0);
  display.setScreens({});
  EXPECT_FALSE(display.screenAt(0.0, 0.0, found));
}

} // namespace
} // namespace orv::plat
