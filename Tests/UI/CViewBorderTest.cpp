// Border texts: sides, signs, scale and rounding, and malformed tokens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/TestText.h"
#include "UI/CViewBorder.h"

namespace orv {
namespace {

using test::errorLines;

TEST(CViewBorderTest, Parses) {
  struct Case {
    const char* text;
    double scale;
    bool round;
    CViewBorder expected;
  } const cases[] = {
      {"LT1 BR-1", 1, false, {1, 1, -1, -1}},
      {"TB2", 1, false, {0, 2, 0, 2}},
      {"LR6", 1, false, {6, 0, 6, 0}},
      {"L6.0000 T45.0000", 2, false, {12, 90, 0, 0}},
      {"3", 1, false, {3, 3, 3, 3}},
      {"*4 L*1", 1, false, {1, 4, 4, 4}},
      {"L1.25", 2, true, {3, 0, 0, 0}},
      {"L-1.25", 2, true, {-3, 0, 0, 0}},
      {"", 1, false, {0, 0, 0, 0}},
      {"  T1  ", 1, false, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    CViewBorder b{9, 9, 9, 9};
    EXPECT_EQ(errorLines(CViewBorder::parse(CString(c.text), c.round, c.scale, CString("ui.v"), b)),
              std::vector<std::string>{})
        << c.text;
    EXPECT_EQ(b, c.expected) << c.text;
  }
}

TEST(CViewBorderTest, MalformedTokensKeepTheOldBorder) {
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"Q3", "Invalid border syntax: 'Q3' (1)"},
      {"L1 TX2", "Invalid border syntax: 'TX2' (1)"},
      {"L", "Invalid border syntax: 'L' (2)"},
      {"T1.5x", "Invalid border syntax: 'T1.5x' (2)"},
      {"Tnan", "Invalid border syntax: 'Tnan' (1)"},
      {"L1e999", "Invalid border syntax: 'L1e999' (2)"},
  };
  for (const Case& c : cases) {
    CViewBorder b{1, 2, 3, 4};
    const std::vector<std::string> lines =
        errorLines(CViewBorder::parse(CString(c.text), false, 1, CString("ui.v"), b));
    ASSERT_EQ(lines.size(), 2u) << c.text;
    EXPECT_EQ(lines[0], c.message);
    EXPECT_NE(lines[1].find("// ui.v"), std::string::npos) << lines[1];
    EXPECT_EQ(b, (CViewBorder{1, 2, 3, 4})) << c.text;
  }
}

} // namespace
} // namespace orv
