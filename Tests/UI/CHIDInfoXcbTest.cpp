// The input state read from a real X server: a private Xvfb, the pointer and
// keys moved through XTEST, read back through the xcb display.

#include <gtest/gtest.h>

#include <string>

#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CHIDInfo.h"

namespace orv {
namespace {

using plat::CDisplay;
using plat::CXcbDisplay;
using test::CXTest;
using test::CXvfb;

class CHIDInfoXcbTest : public ::testing::Test {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    display.close();
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    ASSERT_TRUE(xtest.open(error)) << error;
    CDisplay::setCurrent(&display);
  }
  void TearDown() override {
    CDisplay::setCurrent(nullptr);
    display.close();
    plat::CMainLoop::instance().reset();
  }

  CXcbDisplay& display = CXcbDisplay::instance();
  CXvfb xvfb;
  CXTest xtest;
};

TEST_F(CHIDInfoXcbTest, ReadSystemTakesThePointerAndShiftButNotTheDragPosition) {
  ASSERT_TRUE(xtest.motion(100, 200));
  ASSERT_TRUE(xtest.keysym(CXTest::kShiftL, true));
  CHIDInfo info;
  info.dragX = 7.0;
  info.dragY = 9.0;
  info.readSystem(true, false);
  EXPECT_DOUBLE_EQ(info.x, 100.0);
  EXPECT_DOUBLE_EQ(info.y, 200.0);
  EXPECT_TRUE(info.shift);
  EXPECT_FALSE(info.ctrl);
  EXPECT_FALSE(info.alt);
  EXPECT_FALSE(info.leftButton);
  EXPECT_DOUBLE_EQ(info.dragX, 7.0);
  EXPECT_DOUBLE_EQ(info.dragY, 9.0);

  // Without the position only the buttons and modifiers follow the server.
  ASSERT_TRUE(xtest.keysym(CXTest::kShiftL, false));
  ASSERT_TRUE(xtest.motion(300, 40));
  info.readSystem(false, false);
  EXPECT_FALSE(info.shift);
  EXPECT_DOUBLE_EQ(info.x, 100.0);
  EXPECT_DOUBLE_EQ(info.y, 200.0);
}

} // namespace
} // namespace orv
