// The colour swatch: names by index.

#include <gtest/gtest.h>

#include "Core/CAttrValue.h"
#include "Support/TestText.h"
#include "UI/CColorSwatch.h"

namespace orv {
namespace {

using test::str;

TEST(CColorSwatchTest, NamesByIndex) {
  CColorSwatch swatch;
  CAttrValue v;
  v.setText(CString("A;B;C"));
  ASSERT_EQ(swatch.onAttrColors(v), nullptr);
  EXPECT_EQ(swatch.count(), 3);
  EXPECT_EQ(str(swatch.nameAt(0)), "A");
  EXPECT_EQ(str(swatch.nameAt(1)), "B");
  EXPECT_EQ(str(swatch.nameAt(2)), "C");
  EXPECT_EQ(str(swatch.nameAt(3)), "");
  EXPECT_EQ(str(swatch.nameAt(-1)), "");
  v.setText(CString("X;;Y"));
  ASSERT_EQ(swatch.onAttrColors(v), nullptr);
  EXPECT_EQ(str(swatch.nameAt(1)), "") << "an empty entry keeps its index";
  EXPECT_EQ(str(swatch.nameAt(2)), "Y");
}

} // namespace
} // namespace orv
