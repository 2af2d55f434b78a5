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
    const std::string name = "c" + std::to_string(++counter);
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
