#include "Core/CAttrValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Core/CAttrMap.h"
#include "Core/CString.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;

CAttrValue fromText(const char* text) {
  CAttrValue v;
  v.setFromString(CString(text));
  return v;
}

TEST(CAttrValueTest, ClassifiesText) {
  struct Case {
    const char* text;
    CAttrValue::Kind kind;
  };
  const Case cases[] = {
      {"12", CAttrValue::kInt},      {"-7", CAttrValue::kInt},     {"0", CAttrValue::kInt},
      {"12.0", CAttrValue::kText},   {"012", CAttrValue::kText},   {"+12", CAttrValue::kText},
      {"1e3", CAttrValue::kText},    {"-0", CAttrValue::kText},    {"#ff", CAttrValue::kText},
      {"0x10", CAttrValue::kText},   {"true", CAttrValue::kBool},  {"false", CAttrValue::kBool},
      {"True", CAttrValue::kText},   {"FALSE", CAttrValue::kText}, {"", CAttrValue::kEmpty},
      {"2147483647", CAttrValue::kInt}, {"2147483648", CAttrValue::kText},
      {"42", CAttrValue::kInt},      {"007", CAttrValue::kText},   {"+5", CAttrValue::kText},
      {"1.0", CAttrValue::kText},    {"-2147483648", CAttrValue::kInt}, {" 1", CAttrValue::kText},
  };
  for (const Case& c : cases) {
    CAttrValue v = fromText(c.text);
    EXPECT_EQ(v.kind(), c.kind) << c.text;
    // Exactly the native form is valid afterwards (none for empty).
    const uint8_t expected = c.kind == CAttrValue::kEmpty ? 0 : uint8_t(1u << c.kind);
    EXPECT_EQ(v.flags() & CAttrValue::kFormMask, expected) << c.text;
  }
  CAttrValue v = fromText("12");
  int32_t i = 0;
  ASSERT_TRUE(v.getInt(i));
  EXPECT_EQ(i, 12);

  // Wide text classifies alike.
  const uint32_t wide[] = {'4', '2', 0};
  CString w;
  w.setWide(wide);
  v.setFromString(w);
  EXPECT_EQ(v.kind(), CAttrValue::kInt);
}

TEST(CAttrValueTest, ConversionsOfEachKind) {
  struct Case {
    const char* name;
    CAttrValue value;
    bool boolOk, boolValue;
    bool realOk;
    double realValue;
    bool intOk;
    int32_t intValue;
    bool textOk;
    const char* textValue;
  };
  CAttrValue real25, realM25, real049, realM05, real123, realNeg, boolT, int0, intM3, ptr, empty;
  real25.setReal(2.5);
  realM25.setReal(-2.5);
  real049.setReal(0.49);
  realM05.setReal(-0.5);
  real123.setReal(1.23456);
  realNeg.setReal(-0.25);
  boolT.setBool(true);
  int0.setInt(0);
  intM3.setInt(-3);
  int dummy = 0;
  ptr.setPointer(&dummy);
  empty.setEmpty();
  const Case cases[] = {
      {"real 2.5", real25, true, true, true, 2.5, true, 3, true, "2.5000"},
      {"real -2.5", realM25, true, true, true, -2.5, true, -3, true, "-2.5000"},
      {"real 0.49", real049, true, false, true, 0.49, true, 0, true, "0.4900"},
      {"real -0.5", realM05, true, true, true, -0.5, true, -1, true, "-0.5000"},
      {"real 1.23456", real123, true, true, true, 1.23456, true, 1, true, "1.2346"},
      {"real -0.25", realNeg, true, false, true, -0.25, true, 0, true, "-0.2500"},
      {"bool true", boolT, true, true, true, 1.0, true, 1, true, "true"},
      {"int 0", int0, true, false, true, 0.0, true, 0, true, "0"},
      {"int -3", intM3, true, true, true, -3.0, true, -3, true, "-3"},
      {"text 012", fromText("012"), true, true, true, 12.0, true, 12, true, "012"},
      {"text 12.0", fromText("12.0"), true, true, true, 12.0, false, 0, true, "12.0"},
      {"text abc", fromText("abc"), false, false, false, 0.0, false, 0, true, "abc"},
      {"text 0.7", fromText("0.7"), true, true, true, 0.7, false, 0, true, "0.7"},
      {"pointer", ptr, false, false, false, 0.0, false, 0, false, ""},
      {"empty", empty, true, false, true, 0.0, true, 0, true, ""},
  };
  for (const Case& c : cases) {
    CAttrValue v = c.value;
    bool b = !c.boolValue;
    EXPECT_EQ(v.getBool(b), c.boolOk) << c.name;
    if (c.boolOk) {
      EXPECT_EQ(b, c.boolValue) << c.name;
    } else {
      EXPECT_EQ(b, !c.boolValue) << c.name << ": output changed on failure";
    }
    double r = -99.0;
    EXPECT_EQ(v.getReal(r), c.realOk) << c.name;
    EXPECT_DOUBLE_EQ(r, c.realOk ? c.realValue : -99.0) << c.name;
    int32_t i = -99;
    EXPECT_EQ(v.getInt(i), c.intOk) << c.name;
    EXPECT_EQ(i, c.intOk ? c.intValue : -99) << c.name;
    CString t("unchanged");
    EXPECT_EQ(v.getText(t), c.textOk) << c.name;
    EXPECT_EQ(str(t), c.textOk ? c.textValue : "unchanged") << c.name;
  }
}

TEST(CAttrValueTest, RealFormattingAndSaturation) {
  struct Case {
    double x;
    const char* text;
    int32_t i;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1.5, "1.5000", 2},         {-0.25, "-0.2500", 0},   {0.001, "0.0010", 0},
      {0.0, "0.0000", 0},         {0.00004, "0.0000", 0},  {3.0, "3.0000", 3},
      {-0.00006, "-0.0001", 0},   {1e300, nullptr, INT32_MAX},
      {-inf, nullptr, INT32_MIN}, {inf, nullptr, INT32_MAX},
      {std::nan(""), "0.0000", 0}, {2147483647.4, nullptr, INT32_MAX},
      {-2147483648.6, nullptr, INT32_MIN},
  };
  for (const Case& c : cases) {
    CAttrValue v;
    v.setReal(c.x);
    int32_t i = 12345;
    EXPECT_TRUE(v.getInt(i)) << c.x;
    EXPECT_EQ(i, c.i) << c.x;
    CString t;
    EXPECT_TRUE(v.getText(t)) << c.x;
    if (c.text) {
      EXPECT_EQ(str(t), c.text) << c.x;
    } else {
      EXPECT_FALSE(t.isEmpty());
    }
  }
  CAttrValue nan;
  nan.setReal(std::nan(""));
  bool b = true;
  EXPECT_TRUE(nan.getBool(b));
  EXPECT_FALSE(b);
}

TEST(CAttrValueTest, CachesSuccessfulConversionsOnly) {
  CAttrValue v = fromText("7");
  double r = 0;
  ASSERT_TRUE(v.getReal(r));
  EXPECT_TRUE(v.flags() & CAttrValue::kRealValid);

  CAttrValue t = fromText("abc");
  int32_t i = 0;
  EXPECT_FALSE(t.getInt(i));
  EXPECT_FALSE(t.flags() & CAttrValue::kIntValid);

  // A new value drops the cached forms of the old one.
  v.setText(CString("2.5"));
  EXPECT_EQ(v.flags() & CAttrValue::kFormMask, CAttrValue::kTextValid);
  ASSERT_TRUE(v.getReal(r));
  EXPECT_DOUBLE_EQ(r, 2.5);
}

TEST(CAttrValueTest, HandlerBitsBelongToTheEntry) {
  CAttrValue entry = fromText("1");
  CAttrValue other;
  entry.setQueued(true);
  entry.resolveHandler(nullptr);
  entry.nextPending = &other;

  // New values and assignment keep the entry's handler state.
  entry.setFromString(CString("abc"));
  EXPECT_TRUE(entry.isQueued());
  EXPECT_TRUE(entry.isHandlerResolved());
  CAttrValue source;
  source.setInt(5);
  source.setQueued(false);
  entry = source;
  EXPECT_TRUE(entry.isQueued());
  EXPECT_EQ(entry.nextPending, &other);
  int32_t i = 0;
  ASSERT_TRUE(entry.getInt(i));
  EXPECT_EQ(i, 5);

  // A copy is a value alone: not queued, no handler, no list link.
  CAttrValue copy(entry);
  EXPECT_FALSE(copy.isQueued());
  EXPECT_FALSE(copy.isHandlerResolved());
  EXPECT_EQ(copy.nextPending, nullptr);
  EXPECT_EQ(copy.kind(), CAttrValue::kInt);
}

TEST(CAttrValueTest, PointerValues) {
  int target = 0;
  CAttrValue v;
  v.setPointer(&target);
  void* p = nullptr;
  ASSERT_TRUE(v.getPointer(p));
  EXPECT_EQ(p, &target);
  EXPECT_EQ(v.textForm(), nullptr);
  v.setInt(1);
  EXPECT_FALSE(v.getPointer(p));
}

TEST(CAttrMapTest, OrderedLookupAndInsertion) {
  CAttrMap map;
  map.setFromString(CString("b"), CString("2"));
  map.setFromString(CString("a"), CString("x"));
  map.setFromString(CString("c"), CString("true"));
  EXPECT_EQ(map.findValue("missing"), nullptr);
  EXPECT_EQ(map.count(), 3);
  std::string order;
  for (auto& n : map)
    order += str(n.key);
  EXPECT_EQ(order, "abc");
  CString text;
  ASSERT_TRUE(map.getText("c", text));
  EXPECT_EQ(str(text), "true");
  // entry() inserts an empty value for an absent name.
  EXPECT_TRUE(map.entry(CString("d")).isEmpty());
  EXPECT_EQ(map.count(), 4);
  // A value keeps its address while other entries come and go.
  CAttrValue* a = map.findValue("a");
  for (int i = 0; i < 50; ++i)
    map.entry(CString::fromInt(i));
  EXPECT_EQ(map.findValue("a"), a);
  // Copies are independent.
  CAttrMap copy(map);
  copy.setFromString(CString("a"), CString("y"));
  ASSERT_TRUE(map.getText("a", text));
  EXPECT_EQ(str(text), "x");
}

} // namespace
} // namespace orv
