#include "Core/CAttrDoubler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> gSets;

// Records every set of "mirror"; "fail" always fails.
class CMirrorProbe : public CObject {
public:
  static CObject* create() { return new CMirrorProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "mirror", CMirrorProbe, onMirror);
    ORV_BIND_ATTR(info, "fail", CMirrorProbe, onFail);
  }
  CError* onMirror(CAttrValue& value) {
    CString text;
    value.getText(text);
    gSets.push_back(str(getFullName()) + "=" + str(text));
    return nullptr;
  }
  CError* onFail(CAttrValue& value) {
    (void)value;
    gSets.push_back(str(getFullName()) + " failed");
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_Test_Fail Mirror refused.");
  }
};

using Attrs = std::vector<std::pair<const char*, const char*>>;

class CAttrDoublerTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    gSets.clear();
    ASSERT_TRUE(test::registerTestCreators());
    CClassInfo* info = CObject::newClassInfo();
    CMirrorProbe::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:mirror"), &CMirrorProbe::create, info), nullptr);
    root = CObject::create();
    root->initRoot(nullptr);
    // With a shared root, initialised objects stay writable.
    CObject::setSharedRoot(root);
    top = add(root, "top");
    mid = add(top, "mid");
    view = add(mid, "view");
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    root->destroy();
    CCreatorRegistry::instance().clear();
  }

  CObject* add(CObject* parent, const char* name, const char* tag = "test:mirror") {
    CObject* child = nullptr;
    EXPECT_EQ(parent->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }
  // Created as a data set creates it: attributes with handlers queued, then
  // init, postInit and initChilds.
  CError* makeDoubler(CObject* parent, const Attrs& attrs, CAttrDoubler** out = nullptr) {
    CAttrDoubler* doubler = dynamic_cast<CAttrDoubler*>(add(parent, "dbl", "core:attr-doubler"));
    EXPECT_NE(doubler, nullptr);
    if (out)
      *out = doubler;
    return doubler != nullptr ? test::initChild(doubler, attrs) : nullptr;
  }
  static std::string lastLocation(const std::vector<std::string>& lines) { return lines.empty() ? "" : lines.back(); }

  CObject* root = nullptr;
  CObject *top = nullptr, *mid = nullptr, *view = nullptr;
};

TEST_F(CAttrDoublerTest, InitErrors) {
  struct Case {
    const char* target;
    std::string message;
  };
  const Case cases[] = {
      {nullptr, "No target objects specified."},
      {"", "No target objects specified."},
      {"   ", "No target objects specified."},
      {"^ nope ^^", "Target object 'nope' not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target ? c.target : "(absent)");
    Attrs attrs{{"attr", "mirror"}, {"value", "7"}};
    if (c.target)
      attrs.emplace_back("target", c.target);
    CAttrDoubler* doubler = nullptr;
    const std::vector<std::string> lines = errorLines(makeDoubler(view, attrs, &doubler));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.message);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("Sources/Core/CAttrDoubler( ", 0), 0u) << lines[1];
    EXPECT_TRUE(endsWith(lines[1], " ) // top.mid.view.dbl")) << lines[1];
    // Nothing was copied; the targets found before the missing one stay.
    EXPECT_TRUE(gSets.empty());
    EXPECT_EQ(doubler->getTargets().count(), c.target && c.target[0] == '^' ? 1 : 0);
    EXPECT_TRUE(doubler->getTargetAttr().isEmpty());
    doubler->destroy();
  }
}

TEST_F(CAttrDoublerTest, CopiesToEveryTargetInListOrder) {
  CAttrDoubler* doubler = nullptr;
  ASSERT_EQ(makeDoubler(view, {{"target", "  ^^   ^ "}, {"attr", "mirror"}, {"value", "abc"}}, &doubler), nullptr);
  // postInit ran the queued handler: grandparent first.
  EXPECT_EQ(gSets, (std::vector<std::string>{"top.mid=abc", "top.mid.view=abc"}));

  gSets.clear();
  ASSERT_EQ(doubler->setAttrString(CString("value"), CString("42"), true), nullptr);
  EXPECT_EQ(gSets, (std::vector<std::string>{"top.mid=42", "top.mid.view=42"}));
  CAttrValue* copied = mid->getAttributes().findValue("mirror");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->kind(), CAttrValue::kInt);

  // Texts are copied as they are, never expanded a second time.
  ASSERT_EQ(top->setAttrString(CString("secret"), CString("leak"), true), nullptr);
  ASSERT_EQ(doubler->setAttrString(CString("value"), CString("{secret}"), true), nullptr);
  EXPECT_EQ(str(mid->getAttrString("mirror")), "{secret}");
}

TEST_F(CAttrDoublerTest, FollowsASchemeReference) {
  // The view's width mirrored onto the grandparent's scroller width.
  ASSERT_EQ(view->setAttrInt(CString("width"), 100, true), nullptr);
  ASSERT_EQ(makeDoubler(view, {{"target", "^^"}, {"attr", "scroller-width"}, {"value", "{*/^ width}"}}), nullptr);
  CAttrValue* mirrored = mid->getAttributes().findValue("scroller-width");
  ASSERT_NE(mirrored, nullptr);
  EXPECT_EQ(str(mid->getAttrString("scroller-width")), "100");

  ASSERT_EQ(view->setAttrInt(CString("width"), 120, true), nullptr);
  mirrored = mid->getAttributes().findValue("scroller-width");
  EXPECT_EQ(mirrored->kind(), CAttrValue::kInt);
  EXPECT_EQ(mid->getAttrInt("scroller-width"), 120);

  // A value that expands to nothing empties the targets' attribute.
  ASSERT_EQ(view->setAttrString(CString("width"), CString(""), true), nullptr);
  EXPECT_EQ(mid->getAttributes().findValue("scroller-width")->kind(), CAttrValue::kEmpty);
}

TEST_F(CAttrDoublerTest, TargetErrorStopsTheCopy) {
  CObject* first = add(view, "first");
  CObject* last = add(view, "last");
  (void)first;
  CAttrDoubler* doubler = nullptr;
  ASSERT_EQ(makeDoubler(view, {{"target", "^.first ^.last"}, {"attr", "fail"}}, &doubler), nullptr);
  EXPECT_TRUE(gSets.empty()); // no "value" yet

  const std::vector<std::string> lines =
      errorLines(doubler->setAttrString(CString("value"), CString("x"), true));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Mirror refused.");
  EXPECT_TRUE(endsWith(lastLocation(lines), " ) // top.mid.view.dbl")) << lastLocation(lines);
  bool located = false;
  for (const std::string& line : lines)
    located = located || line.rfind("Sources/Core/CAttrDoubler( ", 0) == 0;
  EXPECT_TRUE(located);
  EXPECT_EQ(gSets, std::vector<std::string>{"top.mid.view.first failed"});
  EXPECT_EQ(last->getAttributes().findValue("fail"), nullptr);

  // An empty "attr" makes the copy a no-op.
  CObject* holder = add(view, "holder");
  const int32_t before = view->getAttributes().count();
  ASSERT_EQ(makeDoubler(holder, {{"target", "^"}, {"value", "1"}}), nullptr);
  EXPECT_EQ(view->getAttributes().count(), before);
}

TEST_F(CAttrDoublerTest, ValueFedBackByATargetCopiesOnce) {
  // The doubler is its own target: setting "value" on it again must not recurse.
  CAttrDoubler* doubler = nullptr;
  ASSERT_EQ(makeDoubler(view, {{"target", ". ^"}, {"attr", "value"}, {"value", "5"}}, &doubler), nullptr);
  EXPECT_EQ(str(view->getAttrString("value")), "5");
  ASSERT_EQ(doubler->setAttrString(CString("value"), CString("6"), true), nullptr);
  EXPECT_EQ(str(view->getAttrString("value")), "6");
}

} // namespace
} // namespace orv
