// The global interface settings: precisions from the stored settings, and
// the flags.

#include <gtest/gtest.h>

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/CGlobalSettings.h"

namespace orv {
namespace {

TEST(CGlobalSettingsTest, Precisions) {
  struct Case {
    double v, drag, wheel, shift;
  } const cases[] = {
      {1.0, 0.001, 0.005, 0.1},
      {0.0, 0.05, 0.2, 0.666667},
      {0.5, 0.007071, 0.031623, 0.258199}, // the defaults of wheel and Shift
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CGlobalSettings::dragPrecisionOf(c.v), c.drag, 1e-6) << c.v;
    EXPECT_NEAR(CGlobalSettings::wheelPrecisionOf(c.v), c.wheel, 1e-6) << c.v;
    EXPECT_NEAR(CGlobalSettings::shiftPrecisionOf(c.v), c.shift, 1e-6) << c.v;
  }
  EXPECT_NEAR(CGlobalSettings::dragPrecisionOf(0.8), 0.002187, 1e-6) << "the default of drag";
}

TEST(CGlobalSettingsTest, HandlersSetTheFieldsAndRefuseBadNumbers) {
  CGlobalSettings settings;
  EXPECT_FALSE(settings.isMouseWheelOnLists);
  EXPECT_FALSE(settings.showKnobLabels);
  EXPECT_FALSE(settings.showVirtualKeyboard);
  CAttrValue v;
  v.setReal(0.8);
  EXPECT_EQ(settings.onAttrDragPrecision(v), nullptr);
  EXPECT_NEAR(settings.dragPrecision, 0.002187, 1e-6);
  v.setText(CString("soft"));
  CError* err = settings.onAttrDragPrecision(v);
  EXPECT_NE(err, nullptr);
  CError::release(err);
  EXPECT_NEAR(settings.dragPrecision, 0.002187, 1e-6) << "kept";
  v.setBool(true);
  EXPECT_EQ(settings.onAttrShowKnobLabels(v), nullptr);
  EXPECT_EQ(settings.onAttrIsMouseWheelOnLists(v), nullptr);
  EXPECT_TRUE(settings.showKnobLabels);
  EXPECT_TRUE(settings.isMouseWheelOnLists);
}

} // namespace
} // namespace orv
