#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParamInfo.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Support/TestText.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"

namespace orv::test {

using Attrs = std::vector<std::pair<const char*, const char*>>;

// One component from lo to hi.
inline void setRange(CAudioParamInfo& info, double lo, double hi) {
  info.minValues.clear();
  info.maxValues.clear();
  info.minValues.add(lo);
  info.maxValues.add(hi);
}

// How a parsed number is compared with the one expected.
enum class CCompare { exactly, doubles, near };

// A text with the values parseText and parseNumber answer for it, and
// whether it parses.
struct CParseCase {
  const char* text;
  double parsed, number;
  bool ok;
};
// A text with the value parseText answers for it, and whether it parses.
struct CTextCase {
  const char* text;
  double value;
  bool ok;
};

inline void expectValue(double got, double expected, CCompare how, double tolerance) {
  if (how == CCompare::exactly)
    EXPECT_EQ(got, expected);
  else if (how == CCompare::doubles)
    EXPECT_DOUBLE_EQ(got, expected);
  else
    EXPECT_NEAR(got, expected, tolerance);
}

// Each case through parseText and parseNumber of component 0; ok starts
// as the wrong answer, so both must set it.
inline void expectParses(const CAudioParamConverter* c, const CAudioParamInfo& info,
                         const std::vector<CParseCase>& cases, CCompare how = CCompare::doubles,
                         double tolerance = 0) {
  for (const CParseCase& t : cases) {
    SCOPED_TRACE(t.text);
    bool ok = !t.ok;
    expectValue(c->parseText(info, 0, CString(t.text), &ok), t.parsed, how, tolerance);
    EXPECT_EQ(ok, t.ok);
    ok = !t.ok;
    expectValue(c->parseNumber(info, 0, CString(t.text), &ok), t.number, how, tolerance);
    EXPECT_EQ(ok, t.ok);
  }
}

// Each case through parseText of component 0 alone.
inline void expectTextParses(const CAudioParamConverter* c, const CAudioParamInfo& info,
                             const std::vector<CTextCase>& cases, CCompare how = CCompare::doubles,
                             double tolerance = 0) {
  for (const CTextCase& t : cases) {
    SCOPED_TRACE(t.text);
    bool ok = !t.ok;
    expectValue(c->parseText(info, 0, CString(t.text), &ok), t.value, how, tolerance);
    EXPECT_EQ(ok, t.ok);
  }
}

// A value with its standard text (style 0) and its compact one (style 1).
struct CFormatCase {
  double value;
  const char* standard;
  const char* compact;
};

// Each value of component 0 formatted in styles 0 and alike (the standard
// text) and 1 (the compact one).
inline void expectFormats(const CAudioParamConverter* c, const CAudioParamInfo& info,
                          const std::vector<CFormatCase>& cases, int32_t alike) {
  for (const CFormatCase& f : cases) {
    SCOPED_TRACE(f.value);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 0, f.value)), f.standard);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, alike, f.value)), f.standard);
    EXPECT_EQ(str(c->formatValue(info, 0, nullptr, 1, f.value)), f.compact);
  }
}

// A shared root with a "paramcvt" node; converters are made as a data set makes them.
class ConverterTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(test::registerTestCreators());
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    ASSERT_EQ(root->addChild(node, CString("core:object"), CString("paramcvt"), false), nullptr);
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  // Creates, sets the attributes and runs init, postInit and initChilds;
  // the error of the first step that fails.
  CError* make(const char* tag, const Attrs& attrs, CAudioParamConverter** out) {
    *out = nullptr;
    CObject* child = nullptr;
    const std::string name = 'c' + std::to_string(++counter);
    CError* error = makeChild(node, tag, name, attrs, child);
    if (child != nullptr) {
      *out = dynamic_cast<CAudioParamConverter*>(child);
      EXPECT_NE(*out, nullptr) << tag;
    }
    return error;
  }
  template <class T>
  T* made(const char* tag, const Attrs& attrs) {
    CAudioParamConverter* c = nullptr;
    CError* error = make(tag, attrs, &c);
    EXPECT_EQ(errorLines(error), std::vector<std::string>{});
    T* typed = dynamic_cast<T*>(c);
    EXPECT_NE(typed, nullptr);
    return typed;
  }

  CObject* root = nullptr;
  CObject* node = nullptr;
  int counter = 0;
};

// The same fixture with the C locale set to one with a decimal comma.
class ConverterLocaleTest : public ConverterTest {
protected:
  void SetUp() override {
    ConverterTest::SetUp();
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
      GTEST_SKIP() << "locale de_DE.UTF-8 not available (run through ./test.sh, which sets LOCPATH)";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    ConverterTest::TearDown();
  }
};

} // namespace orv::test
