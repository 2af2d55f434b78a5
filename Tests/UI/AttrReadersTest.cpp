// The event-field readers: a field that is missing, does not convert or is
// not finite reads as the fallback.

#include "UI/AttrReaders.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CString.h"

namespace orv {
namespace {

TEST(AttrReadersTest, AnEventRealIsAFiniteNumberOrTheFallback) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<void(CAttrValue&)> set;
    double value;
  } cases[] = {
      {"a real", [](CAttrValue& v) { v.setReal(-2.25); }, -2.25},
      {"an integer", [](CAttrValue& v) { v.setInt(3); }, 3.0},
      {"a bool", [](CAttrValue& v) { v.setBool(true); }, 1.0},
      {"a number text", [](CAttrValue& v) { v.setText(CString("1.5")); }, 1.5},
      {"other text", [](CAttrValue& v) { v.setText(CString("left")); }, 7.0},
      {"infinity", [](CAttrValue& v) { v.setReal(kInf); }, 7.0},
      {"minus infinity", [](CAttrValue& v) { v.setReal(-kInf); }, 7.0},
      {"NaN", [](CAttrValue& v) { v.setReal(std::numeric_limits<double>::quiet_NaN()); }, 7.0},
      {"a pointer", [](CAttrValue& v) { v.setPointer(nullptr); }, 7.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CAttrMap data;
    k.set(data.entry(CString("x")));
    EXPECT_EQ(readEventReal(data, "x", 7.0), k.value);
    EXPECT_EQ(readEventReal(data, "y", 7.0), 7.0) << "a missing field";
  }
}

} // namespace
} // namespace orv
