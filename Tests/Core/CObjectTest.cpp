#include "Core/CObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Support/CLogCapture.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

std::vector<std::string>* gEvents = nullptr;

void record(const std::string& what) {
  if (gEvents)
    gEvents->push_back(what);
}

// Records its destruction and its attribute handler calls.
class CProbe : public CObject {
public:
  ~CProbe() override { record("delete " + str(getShortName())); }

  static CObject* create() { return new CProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "x", CProbe, onAttr);
    ORV_BIND_ATTR(info, "y", CProbe, onAttr);
    ORV_BIND_ATTR(info, "z", CProbe, onAttr);
    ORV_BIND_ATTR(info, "fail", CProbe, onFail);
  }

  CError* onAttr(CAttrValue& value) {
    CString text;
    value.getText(text);
    record("attr " + str(text));
    return nullptr;
  }
  CError* onFail(CAttrValue& value) {
    (void)value;
    record("fail");
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CProbe_onFail_Bad Bad value.");
  }

  // Scheme links for the deinit tests.
  void follow(CProbe* scheme) {
    schemes[scheme] = 0;
    scheme->schemeDependents[this];
  }
  bool isFollowedBy(CProbe* dependent) const { return schemeDependents.find(dependent) != nullptr; }
  // Follows the scheme's attribute schemeAttr under the name ownAttr.
  void followAs(CProbe* scheme, const char* schemeAttr, const char* ownAttr) {
    schemes[scheme] = 0;
    scheme->schemeDependents[this][CString(schemeAttr)] = CString(ownAttr);
  }
};

// line is "<file><digits> )", then " // <context>" when context is not empty.
void expectLocation(const std::string& line, const std::string& file, const char* context) {
  const std::string tail = *context ? std::string(" ) // ") + context : std::string(" )");
  ASSERT_GT(line.size(), file.size() + tail.size()) << line;
  EXPECT_EQ(line.substr(0, file.size()), file) << line;
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  const std::string number = line.substr(file.size(), line.size() - file.size() - tail.size());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << line;
}

class CObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    CObject::setSharedRoot(nullptr);
    gEvents = &events;
    CClassInfo* info = CObject::newClassInfo();
    CProbe::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:probe"), &CProbe::create, info), nullptr);
    root = CObject::create();
    root->initRoot(nullptr);
  }
  void TearDown() override {
    if (root)
      root->destroy();
    gEvents = nullptr;
    CObject::setSharedRoot(nullptr);
    CCreatorRegistry::instance().clear();
  }

  CObject* add(CObject* parent, const char* name, const char* tag = "test:probe") {
    CObject* child = nullptr;
    CError* error = parent->addChild(child, CString(tag), CString(name), false);
    EXPECT_EQ(error, nullptr) << str(error ? error->getText() : CString());
    CError::release(error);
    return child;
  }
  CObject* childNamed(CObject* parent, const char* name) {
    for (int32_t i = 0; i < parent->getChildCount(); ++i)
      if (parent->getChild(i)->getShortName() == name)
        return parent->getChild(i);
    return nullptr;
  }

  std::vector<std::string> events;
  CObject* root = nullptr;
};

TEST_F(CObjectTest, NamesChildrenWithIndices) {
  // Each step adds (name) or removes (-name) a child of one parent; the
  // expected name of an added child follows.
  struct Step {
    const char* op;
    const char* expected;
  };
  struct Case {
    const char* title;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"repeated names", {{"knob", "knob"}, {"knob", "knob#1"}, {"knob#1", "knob#2"}, {"knob", "knob#3"}}},
      {"given index kept", {{"knob", "knob"}, {"knob#5", "knob#5"}, {"knob", "knob#6"}}},
      {"largest plus one after removal",
       {{"knob", "knob"}, {"knob", "knob#1"}, {"knob", "knob#2"}, {"-knob#1", nullptr},
        {"knob", "knob#3"}, {"knob#1", "knob#1"}}},
      {"freed base name", {{"a", "a"}, {"-a", nullptr}, {"a", "a"}}},
      {"suffix not a number", {{"a#x", "a"}, {"a#", "a#1"}, {"a#12b", "a#2"}, {"a#0", "a#3"}}},
      {"unnamed children", {{"", ""}, {"", "#1"}}},
      {"names are case-sensitive", {{"Knob", "Knob"}, {"knob", "knob"}}},
      {"index at the limit", {{"k#2147483647", "k#2147483647"}, {"k#2147483647", "k"}, {"k", "k#1"}}},
      {"negative index", {{"k#-3", "k#-3"}, {"k#-3", "k#-2"}}},
  };
  for (const Case& c : cases) {
    CObject* parent = add(root, "p");
    for (const Step& step : c.steps) {
      if (step.op[0] == '-') {
        CObject* victim = childNamed(parent, step.op + 1);
        ASSERT_NE(victim, nullptr) << c.title << ": " << step.op;
        victim->destroy();
        continue;
      }
      CObject* child = add(parent, step.op);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(str(child->getShortName()), step.expected) << c.title << ": " << step.op;
      EXPECT_EQ(str(child->getFullName()), std::string("p.") + step.expected) << c.title;
    }
    parent->destroy();
  }
}

TEST_F(CObjectTest, FullNamesAndLinks) {
  CObject* a = add(root, "a");
  CObject* b = add(a, "b");
  CObject* c = add(b, "12");
  EXPECT_EQ(str(root->getFullName()), "");
  EXPECT_EQ(str(a->getFullName()), "a");
  EXPECT_EQ(str(b->getFullName()), "a.b");
  EXPECT_EQ(str(c->getFullName()), "a.b.12");
  EXPECT_EQ(str(c->getShortName()), "12");
  EXPECT_EQ(b->getParent(), a);
  EXPECT_EQ(b->getRoot(), root);
  EXPECT_EQ(root->getRoot(), root);
  EXPECT_EQ(str(b->getTag()), "test:probe");
  EXPECT_EQ(b->getListenerId(), -1);
  EXPECT_EQ(b->getState(), 0);
  EXPECT_TRUE(b->usesParentBridge());
  // The full name is an attribute like any other, set without a handler.
  EXPECT_NE(b->getAttributes().findValue("full-name"), nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(CObjectTest, DestroysDepthFirstLastChildFirst) {
  CObject* a = add(root, "a");
  add(a, "a1");
  CObject* a2 = add(a, "a2");
  add(a2, "a21");
  CObject* b = add(root, "b");
  add(b, "b1");
  add(root, "c");
  a->destroy();
  EXPECT_EQ(events, (std::vector<std::string>{"delete a21", "delete a2", "delete a1", "delete a"}));
  ASSERT_EQ(root->getChildCount(), 2);
  EXPECT_EQ(root->getChild(0), b);
  events.clear();
  root->destroy();
  root = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"delete c", "delete b1", "delete b"}));
}

// A child whose deinit destroys an earlier sibling.
class CSiblingKiller : public CObject {
public:
  void deinit() override {
    if (CObject* parent = getParent())
      if (parent->getChildCount() > 0 && parent->getChild(0) != this)
        parent->getChild(0)->destroy();
    CObject::deinit();
  }
};

TEST_F(CObjectTest, DestroySurvivesSiblingsDestroyedOnTheWay) {
  CObject* p = add(root, "p");
  add(p, "first");
  CObject* killer = nullptr;
  CClassInfo* info = CObject::newClassInfo();
  CObject::registerEvents(info);
  ASSERT_EQ(CObject::registerCreator(CString("test:killer"),
                                     []() -> CObject* { return new CSiblingKiller(); }, info),
            nullptr);
  ASSERT_EQ(p->addChild(killer, CString("test:killer"), CString("killer"), false), nullptr);
  p->destroy();
  EXPECT_EQ(events, (std::vector<std::string>{"delete first", "delete p"}));
}

TEST_F(CObjectTest, ReadOnlyParentRefusesChildren) {
  CObject* a = add(root, "a");
  add(a, "existing");
  ASSERT_EQ(a->initChilds(), nullptr);
  EXPECT_EQ(a->getState(), 3);
  ASSERT_TRUE(a->isReadOnly());

  CObject* child = a;
  CError* error = a->addChild(child, CString("test:probe"), CString("new"), false);
  const std::vector<std::string> lines = errorLines(error);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Error adding child to read-only object.");
  EXPECT_EQ(lines[1].rfind("Sources/Core/CObjectTree( ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 7), " ) // a") << lines[1];
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(a->getChildCount(), 1);
  EXPECT_TRUE(events.empty());

  // Attribute changes are ignored as well.
  EXPECT_EQ(a->setAttrString(CString("x"), CString("1"), true), nullptr);
  EXPECT_EQ(a->getAttributes().findValue("x"), nullptr);

  // With a shared root the same lifecycle leaves the object writable.
  CObject::setSharedRoot(root);
  CObject* b = add(root, "b");
  ASSERT_EQ(b->initChilds(), nullptr);
  EXPECT_FALSE(b->isReadOnly());
  EXPECT_NE(add(b, "child"), nullptr);
}

TEST_F(CObjectTest, UnknownTagMakesPlainObjectAndLogs) {
  struct Case {
    const char* tag;
    bool parentNamed;
    const char* line; // null: nothing logged
  };
  const Case cases[] = {
      {"test:none", false, "Creating CObject 'x' (tag 'test:none')"},
      {"test:none", true, "Creating CObject 'x' (tag 'test:none') // a"},
      {"template", true, nullptr},
      {"content", false, nullptr},
      {"test:probe", true, nullptr},
  };
  CObject* a = add(root, "a");
  for (const Case& c : cases) {
    test::CLogCapture capture;
    CObject* parent = c.parentNamed ? a : root;
    CObject* child = nullptr;
    ASSERT_EQ(parent->addChild(child, CString(c.tag), CString("x"), false), nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(str(child->getTag()), c.tag);
    if (c.line) {
      EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line}) << c.tag;
    } else {
      EXPECT_EQ(capture.count(), 0u) << c.tag;
    }
    if (std::string(c.tag) != "test:probe") {
      EXPECT_EQ(typeid(*child), typeid(CObject));
      EXPECT_EQ(child->getEventTable(), &CCreatorRegistry::instance().defaultClassInfo()->events);
    }
    child->destroy();
  }
}

TEST_F(CObjectTest, ReleaseChildBridgedDestroysOnlyADirectChild) {
  CObject* plain = add(root, "plain", "test:unregistered");
  CObject* kid = add(plain, "kid");
  add(kid, "grandkid");
  CObject* sibling = add(root, "sibling");
  const CEventMap::CEntry* entry = plain->getEventTable()->find("release-child-bridged");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->takesData, 1);

  // Senders that are not a direct child of the receiver change nothing.
  for (const char* sender : {"plain.kid.grandkid", "sibling", "plain", "", "nothing"}) {
    CAttrMap data;
    data.setFromString(CString("sender"), CString(sender));
    EXPECT_EQ(entry->dataHandler(plain, data), nullptr);
    EXPECT_EQ(plain->getChildCount(), 1) << sender;
    EXPECT_EQ(kid->getChildCount(), 1) << sender;
  }
  CAttrMap noSender;
  EXPECT_EQ(entry->dataHandler(plain, noSender), nullptr);
  EXPECT_EQ(root->getChildCount(), 2);
  EXPECT_EQ(root->getChild(1), sibling);

  CAttrMap data;
  data.setFromString(CString("sender"), CString("plain.kid"));
  EXPECT_EQ(entry->dataHandler(plain, data), nullptr);
  EXPECT_EQ(plain->getChildCount(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"delete grandkid", "delete kid"}));
}

TEST_F(CObjectTest, QueuedHandlersRunLastQueuedFirstAndOnce) {
  CObject* o = add(root, "o");
  ASSERT_EQ(o->setAttrString(CString("x"), CString("1"), false), nullptr);
  ASSERT_EQ(o->setAttrString(CString("y"), CString("2"), false), nullptr);
  ASSERT_EQ(o->setAttrString(CString("z"), CString("3"), false), nullptr);
  ASSERT_EQ(o->setAttrString(CString("x"), CString("4"), false), nullptr);
  ASSERT_EQ(o->setAttrString(CString("unbound"), CString("5"), false), nullptr);
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(o->init(), nullptr);
  EXPECT_EQ(o->getState(), 1);
  ASSERT_EQ(o->postInit(), nullptr);
  EXPECT_EQ(o->getState(), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"attr 3", "attr 2", "attr 4"}));

  // Immediate sets run at once.
  events.clear();
  CAttrValue v;
  v.setInt(9);
  ASSERT_EQ(o->setAttr(nullptr, CString("y"), v), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"attr 9"});
}

TEST_F(CObjectTest, FailingHandlerStopsTheRunAndCanBeQueuedAgain) {
  CObject* o = add(root, "o");
  ASSERT_EQ(o->setAttrString(CString("x"), CString("1"), false), nullptr);
  ASSERT_EQ(o->setAttrString(CString("fail"), CString("1"), false), nullptr);
  ASSERT_EQ(o->setAttrString(CString("y"), CString("2"), false), nullptr);
  const std::vector<std::string> lines = errorLines(o->postInit());
  EXPECT_EQ(events, (std::vector<std::string>{"attr 2", "fail"}));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Bad value.");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 7), " ) // o") << lines[4];

  // x did not run; setting it again queues it again.
  events.clear();
  ASSERT_EQ(o->setAttrString(CString("x"), CString("3"), false), nullptr);
  ASSERT_EQ(o->runPendingAttrHandlers(), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"attr 3"});

  // An immediate failure returns the trace with the set's location and context.
  CAttrValue v;
  v.setBool(true);
  const std::vector<std::string> immediate = errorLines(o->setAttr(nullptr, CString("fail"), v));
  ASSERT_GE(immediate.size(), 3u);
  EXPECT_EQ(immediate[0], "Bad value.");
  EXPECT_EQ(immediate.back().substr(immediate.back().size() - 7), " ) // o");
}

// A handler's failure comes back with one location line per level: the
// handler's own, its binding, callAttrHandler, the set operation (with the
// object's name), and setAttr's or a scheme's levels above that.
TEST_F(CObjectTest, SetterErrorTraceHasOneLinePerLevel) {
  const std::string test = "Tests/Core/CObjectTest( ";
  const std::string attrs = "Sources/Core/CObjectAttributes( ";
  // Each expected line is a file prefix and the context after " ) ".
  struct Line {
    std::string file;
    const char* context;
  };
  const std::vector<Line> handler = {{test, ""}, {test, ""}, {attrs, ""}};
  auto withSetter = [&](std::vector<Line> levels, const char* object) {
    levels.push_back({attrs, object});
    return levels;
  };
  struct Case {
    const char* title;
    std::function<CError*(CObject*)> set;
    std::vector<Line> expected;
  };
  CAttrValue one;
  one.setInt(1);
  const CString fail("fail");
  const Case cases[] = {
      {"setAttrValue", [&](CObject* o) { return o->setAttrValue(fail, one, true); }, withSetter(handler, "o")},
      {"setAttrString", [&](CObject* o) { return o->setAttrString(fail, CString("1"), true); },
       withSetter(handler, "o")},
      {"setAttrValueFromDataSet", [&](CObject* o) { return o->setAttrValueFromDataSet(fail, one, true); },
       withSetter(handler, "o")},
      {"setAttrStringFromDataSet",
       [&](CObject* o) { return o->setAttrStringFromDataSet(fail, CString("{x?1}"), true); },
       withSetter(handler, "o")},
      {"setAttrInt", [&](CObject* o) { return o->setAttrInt(fail, 1, true); }, withSetter(handler, "o")},
      {"setAttrDouble", [&](CObject* o) { return o->setAttrDouble(fail, 1.0, true); }, withSetter(handler, "o")},
      {"setAttrPtr", [&](CObject* o) { return o->setAttrPtr(fail, o, true); }, withSetter(handler, "o")},
      {"setAttr", [&](CObject* o) { return o->setAttr(nullptr, fail, one); },
       withSetter(withSetter(handler, "o"), "o")},
  };
  CObject* o = add(root, "o");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::vector<std::string> lines = errorLines(c.set(o));
    ASSERT_EQ(lines.size(), c.expected.size() + 1);
    EXPECT_EQ(lines[0], "Bad value.");
    for (size_t i = 0; i < c.expected.size(); ++i)
      expectLocation(lines[i + 1], c.expected[i].file, c.expected[i].context);
  }

  // Through a scheme: the dependent's setAttr levels, then the scheme's
  // notifySchemeDependents and its set operation.
  CProbe* scheme = static_cast<CProbe*>(add(root, "scheme"));
  CProbe* follower = static_cast<CProbe*>(add(root, "follower"));
  follower->followAs(scheme, "w", "fail");
  const std::vector<std::string> lines = errorLines(scheme->setAttrString(CString("w"), CString("1"), true));
  const std::vector<Line> expected =
      withSetter(withSetter(withSetter(withSetter(handler, "follower"), "follower"), "scheme"), "scheme");
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0], "Bad value.");
  for (size_t i = 0; i < expected.size(); ++i)
    expectLocation(lines[i + 1], expected[i].file, expected[i].context);
}

TEST_F(CObjectTest, ApplyAttributesAndInitList) {
  CObject* o = add(root, "o");
  CAttrMap attrs;
  attrs.setFromString(CString("z"), CString("3"));
  attrs.setFromString(CString("x"), CString("1"));
  attrs.setFromString(CString("y"), CString("2"));
  ASSERT_EQ(o->applyAttributes(attrs, true), nullptr);
  // Set in name order x, y, z with handlers queued, then run last first.
  EXPECT_EQ(events, (std::vector<std::string>{"attr 3", "attr 2", "attr 1"}));

  events.clear();
  CObject* p = add(root, "p");
  CAttrMap init;
  init.setFromString(CString("x"), CString("7"));
  p->setInitAttributes(&init);
  ASSERT_EQ(p->init(), nullptr);
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(p->postInit(), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"attr 7"});
  CString text;
  ASSERT_TRUE(p->getAttributes().getText("x", text));
  EXPECT_EQ(str(text), "7");
}

TEST_F(CObjectTest, DeinitDropsSchemeLinksBothWays) {
  CProbe* scheme = static_cast<CProbe*>(add(root, "scheme"));
  CProbe* follower = static_cast<CProbe*>(add(root, "follower"));
  CProbe* other = static_cast<CProbe*>(add(root, "other"));
  follower->follow(scheme);
  other->follow(follower);
  ASSERT_EQ(scheme->setAttrString(CString("x"), CString("5"), true), nullptr);
  // The scheme's change reaches its dependent, whose change reaches its own.
  EXPECT_EQ(events, (std::vector<std::string>{"attr 5", "attr 5", "attr 5"}));

  follower->destroy();
  EXPECT_FALSE(scheme->isFollowedBy(follower));
  events.clear();
  // Neither side keeps a pointer to the destroyed object.
  ASSERT_EQ(scheme->setAttrString(CString("x"), CString("6"), true), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"attr 6"});
  other->destroy();
}

// ---------------------------------------------------------------- brace expansion

std::string attrText(CObject* o, const char* name) {
  CString text;
  if (!o->getAttributes().getText(name, text))
    return "<none>";
  return str(text);
}

CAttrValue::Kind attrKind(CObject* o, const char* name) {
  CAttrValue* v = o->getAttributes().findValue(name);
  return v ? v->kind() : CAttrValue::kEmpty;
}

class CExpansionTest : public CObjectTest {
protected:
  void SetUp() override {
    CObjectTest::SetUp();
    a = add(root, "a");
    b = add(a, "b");
    c = add(b, "c");
    win = add(root, "win");
    setRaw(a, "name", "A");
    setRaw(a, "w", "5");
    setRaw(a, "label", "L");
    setRaw(b, "twelve", "12");
    setRaw(b, " ", "blank");
    setRaw(b, "wfn", "win");
    setRaw(win, "owner-label", "Owner");
    setRaw(b, "ptr", nullptr);
    static int target = 0;
    CAttrValue p;
    p.setPointer(&target);
    EXPECT_EQ(b->setAttrValue(CString("ptr"), p, true), nullptr);
  }
  void setRaw(CObject* o, const char* name, const char* text) {
    if (text) {
      EXPECT_EQ(o->setAttrString(CString(name), CString(text), true), nullptr);
    }
  }
  // Sets name on o from a data-set text and returns the stored text.
  std::string expand(CObject* o, const char* name, const char* text) {
    CError* error = o->setAttrStringFromDataSet(CString(name), CString(text), true);
    EXPECT_EQ(error, nullptr);
    CError::release(error);
    return attrText(o, name);
  }

  CObject* a = nullptr;
  CObject* b = nullptr;
  CObject* c = nullptr;
  CObject* win = nullptr;
};

TEST_F(CExpansionTest, ResolvesReferences) {
  struct Case {
    const char* on;
    const char* attr;
    const char* text;
    const char* expected;
    CAttrValue::Kind kind;
  };
  const Case cases[] = {
      {"b", "v", "{label}", "L", CAttrValue::kText},               // inherited from a
      {"b", "v", "{@label}", "", CAttrValue::kEmpty},              // own only
      {"b", "v", "{@label?own}", "own", CAttrValue::kText},
      {"b", "v", "{missing?x}", "x", CAttrValue::kText},
      {"b", "v", "{missing}tail", "tail", CAttrValue::kText},
      {"b", "v", "{label}-{name}", "L-A", CAttrValue::kText},
      {"b", "v", "{twelve}", "12", CAttrValue::kInt},              // classified again
      {"b", "v", "{ptr}", "", CAttrValue::kEmpty},                 // no text form
      {"b", "v", "{ }", "blank", CAttrValue::kText},               // the attribute " "
      {"c", "w", "{@}", "", CAttrValue::kEmpty},
      {"b", "w", "{}", "5", CAttrValue::kInt},                     // w of the parent
      {"b", "w2", "{?d}", "d", CAttrValue::kText},
      {"b", "v", "{/{wfn} owner-label}", "Owner", CAttrValue::kText},   // inner first
      {"b", "v", "{/win.nothing x?gone}", "gone", CAttrValue::kText},   // no object
      {"c", "v", "{/^ name}", "A", CAttrValue::kText},              // climbs from the parent
      {"c", "v", "{@/^ name}", "", CAttrValue::kEmpty},             // the parent only
      {"c", "v", "{@/^ twelve}", "12", CAttrValue::kInt},
      {"c", "label", "{/^}", "L", CAttrValue::kText},               // the attribute being set
      {"b", "v", "{", "{", CAttrValue::kText},
      {"b", "v", "x{", "x{", CAttrValue::kText},
      {"b", "v", "}{", "}{", CAttrValue::kText},
      {"b", "v", "}", "}", CAttrValue::kText},
      {"b", "v", "{{label}", "{L", CAttrValue::kText},
  };
  for (const Case& k : cases) {
    CObject* o = std::string(k.on) == "b" ? b : c;
    EXPECT_EQ(expand(o, k.attr, k.text), k.expected) << k.text;
    EXPECT_EQ(attrKind(o, k.attr), k.kind) << k.text;
  }
}

TEST_F(CExpansionTest, SharedRootPathsAndTextsFromOutside) {
  CObject* shared = CObject::create();
  shared->initRoot(nullptr);
  CObject* project = add(shared, "project");
  setRaw(project, "app-version", "1.2");
  EXPECT_EQ(expand(b, "v", "{/shared::project app-version?none}"), "none");
  CObject::setSharedRoot(shared);
  EXPECT_EQ(expand(b, "v", "{/shared::project app-version?none}"), "1.2");
  CObject::setSharedRoot(nullptr);
  shared->destroy();

  // Texts from outside are stored as they are, whichever setter takes them.
  ASSERT_EQ(b->setAttrString(CString("v"), CString("{label}"), true), nullptr);
  EXPECT_EQ(attrText(b, "v"), "{label}");
  CAttrValue text;
  text.setText(CString("{name}"));
  ASSERT_EQ(b->setAttrValue(CString("v"), text, true), nullptr);
  EXPECT_EQ(attrText(b, "v"), "{name}");
  ASSERT_EQ(b->setAttr(nullptr, CString("v"), text), nullptr);
  EXPECT_EQ(attrText(b, "v"), "{name}");
  // A data-set value that expands to nothing new keeps its kind.
  text.setText(CString("12"));
  ASSERT_EQ(b->setAttrValueFromDataSet(CString("v"), text, true), nullptr);
  EXPECT_EQ(attrKind(b, "v"), CAttrValue::kText);
  text.setText(CString("{twelve}"));
  ASSERT_EQ(b->setAttrValueFromDataSet(CString("v"), text, true), nullptr);
  EXPECT_EQ(attrKind(b, "v"), CAttrValue::kInt);
}

TEST_F(CExpansionTest, SelfFeedingValueStopsAtTheCap) {
  test::CLogCapture capture;
  setRaw(b, "loop", "{loop}");
  setRaw(b, "grow", "{grow}{grow}");
  for (const char* text : {"{loop}", "x{grow}"}) {
    capture.clear();
    EXPECT_EQ(expand(b, "v", text), text);
    EXPECT_TRUE(capture.contains("Expansion of attribute 'v' stopped after 1000 rounds.")) << capture.text();
    EXPECT_TRUE(capture.contains("Sources/Core/CObject")) << capture.text();
  }
}

TEST_F(CExpansionTest, SchemeReferencesFollowLaterChanges) {
  CObject* s = add(root, "s");
  setRaw(s, "x", "1");
  setRaw(s, "scheme", "other");
  CObject* d = add(b, "d");
  EXPECT_EQ(expand(d, "x", "{*s x}"), "1"); // s found among the ancestors' children
  EXPECT_TRUE(s->isSchemeDependent(d));
  EXPECT_TRUE(d->followsScheme(s));

  events.clear();
  ASSERT_EQ(s->setAttrString(CString("x"), CString("{label}"), true), nullptr);
  // The dependent's handler ran at once with the value, stored as it is.
  EXPECT_EQ(events, (std::vector<std::string>{"attr {label}", "attr {label}"}));
  EXPECT_EQ(attrText(d, "x"), "{label}");

  // Under another name, and only the mapped attribute passes.
  // Text brought in by a replacement is expanded in the following rounds.
  EXPECT_EQ(expand(d, "y", "{*/s x}"), "L");
  events.clear();
  ASSERT_EQ(s->setAttrString(CString("x"), CString("7"), true), nullptr);
  EXPECT_EQ(attrText(d, "y"), "7");
  ASSERT_EQ(s->setAttrString(CString("z"), CString("8"), true), nullptr);
  EXPECT_EQ(attrText(d, "z"), "<none>");

  // Unusable schemes give an empty text and register nothing.
  CObject* e = add(b, "e");
  setRaw(e, "x", "own");
  for (const char* text : {"{*nothing x}", "{*e x}", "{*s}", "{*s scheme}"}) {
    EXPECT_EQ(expand(e, "v", text), "") << text;
  }
  EXPECT_FALSE(e->followsScheme(e));
  EXPECT_TRUE(e->followsScheme(s)); // "{*s scheme}" links, but passes no text
  d->destroy();
  EXPECT_FALSE(s->isSchemeDependent(d));
}

TEST_F(CExpansionTest, ProcessSchemeAttribute) {
  CObject* s = add(root, "s");
  setRaw(s, "x", "1");
  setRaw(s, "y", "2");
  CObject* d = add(root, "d");
  events.clear();
  ASSERT_EQ(d->processSchemeAttribute(CString("s"), false), nullptr);
  EXPECT_EQ(attrText(d, "x"), "1");
  EXPECT_EQ(attrText(d, "y"), "2");
  EXPECT_TRUE(events.empty()); // queued
  EXPECT_TRUE(d->followsScheme(s));

  CObject* f = add(root, "f");
  ASSERT_EQ(f->processSchemeAttribute(CString("s y=x absent"), true), nullptr);
  EXPECT_EQ(attrText(f, "x"), "2");
  EXPECT_EQ(attrText(f, "y"), "<none>");
  ASSERT_EQ(s->setAttrString(CString("y"), CString("3"), true), nullptr);
  EXPECT_EQ(attrText(f, "x"), "3");
  EXPECT_EQ(attrText(d, "y"), "3");
  EXPECT_EQ(f->processSchemeAttribute(CString("nothing"), true), nullptr);
  EXPECT_EQ(f->processSchemeAttribute(CString("   "), true), nullptr);

  std::vector<std::string> lines = errorLines(s->processSchemeAttribute(CString("/s"), true));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Circular scheme '/s' reference.");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 7), " ) // s");
}

// ---------------------------------------------------------------- lookup

class CLookupTest : public CObjectTest {
protected:
  void SetUp() override {
    CObjectTest::SetUp();
    plugin = add(root, "plugin");
    audioEnv = add(plugin, "audio-env");
    modMain = add(plugin, "modMain");
    reader = add(modMain, "modFeedbackReader");
    panel = add(modMain, "panel");
    button = add(panel, "button");
    plain = add(plugin, "plain", "core:unregistered");
    add(plugin, "chframe");
    CObject* chframe1 = add(plugin, "chframe");
    dl = add(chframe1, "dl");
    knob = add(dl, "knob");
    knob1 = add(dl, "knob");
    knob4 = add(dl, "knob#4");
    shared = CObject::create();
    shared->initRoot(nullptr);
    sharedMain = add(add(shared, "audio"), "modMain");
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    shared->destroy();
    CObjectTest::TearDown();
  }

  CObject *plugin, *audioEnv, *modMain, *reader, *panel, *button, *plain, *dl, *knob, *knob1, *knob4;
  CObject *shared, *sharedMain;
};

TEST_F(CLookupTest, FindObjectPaths) {
  struct Case {
    CObject* from;
    const char* path;
    CObject* expected;
  };
  const Case cases[] = {
      {modMain, "", nullptr},
      {modMain, ".", modMain},
      {modMain, "/", root},
      {modMain, "^", plugin},
      {root, "^", nullptr},
      {root, "^audio-env", nullptr},
      {button, "plugin.audio-env", audioEnv},
      {button, "/plugin.audio-env", audioEnv},
      {button, "plugin..audio-env", audioEnv},
      {root, ".plugin.audio-env", audioEnv},
      {button, "plugin.audio-env.", audioEnv},
      {button, "^^modFeedbackReader", reader},
      {button, ".xy^button", button},        // characters before "^" are dropped
      {button, "xy^button", nullptr},        // starts at the root, which has no parent
      {button, "shared::audio.modMain", nullptr},
      {dl, ".knob", knob},
      {dl, ".knob#0", knob},
      {dl, ".knob#1", knob1},
      {dl, ".knob#", knob4},
      {dl, ".knob#2", nullptr},
      {dl, ".knob#x", nullptr},
      {dl, ".knob#0x4", knob4},
      {button, "plugin.chframe#.dl.knob", knob},
      {button, "plugin.chframe.dl", nullptr},
      {button, "plugin/x", nullptr},          // "/" inside a path is a name character
      {button, "plugin.nothing.button", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from->findObject(CString(c.path)), c.expected) << c.path << " from " << str(c.from->getFullName());
  }
  CObject::setSharedRoot(shared);
  EXPECT_EQ(button->findObject(CString("shared::audio.modMain")), sharedMain);
  EXPECT_EQ(button->findObject(CString("shared::")), shared);
  EXPECT_EQ(button->findObject(CString("Shared::audio")), nullptr);

  // After the first knob goes, "knob" names the smallest index left.
  knob->destroy();
  EXPECT_EQ(dl->findChild(CString("knob")), knob1);
  EXPECT_EQ(dl->findChild(CString("knob#0")), nullptr);
}

TEST_F(CLookupTest, ResolveFullName) {
  struct Case {
    CObject* from;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {modMain, "", ""},
      {modMain, "plugin.modMain.missing.x", "plugin.modMain.missing.x"},
      {modMain, ".panel.missing..rest", "plugin.modMain.panel.missing..rest"},
      {modMain, "button", "button"},          // under the root: no leading "."
      {root, "^", ""},
      {root, "^button", ""},
      {modMain, "^", "plugin"},
      {modMain, ".panel.", "plugin.modMain.panel"},
      {button, "^^modFeedbackReader", "plugin.modMain.modFeedbackReader"},
      {button, ".", "plugin.modMain.panel.button"},
      {button, "/", ""},
      {modMain, "plugin/plugin.modMain", "plugin.modMain"},
      {modMain, "shared::audio.x", ""},
      {dl, ".knob#", "plugin.chframe#1.dl.knob#4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str(c.from->resolveFullName(CString(c.path))), c.expected) << c.path;
    // Where the object exists the name is its full name.
    if (CObject* found = c.from->findObject(CString(c.path))) {
      EXPECT_EQ(str(found->getFullName()), c.expected) << c.path;
    }
  }
  CObject::setSharedRoot(shared);
  EXPECT_EQ(str(modMain->resolveFullName(CString("shared::audio.x"))), "audio.x");
  CString out("stale");
  modMain->getFullNameOf(CString("^^audio-env"), out);
  EXPECT_EQ(str(out), "");
  modMain->getFullNameOf(CString("^audio-env"), out);
  EXPECT_EQ(str(out), "plugin.audio-env");
}

TEST_F(CLookupTest, NamesAndAncestry) {
  EXPECT_EQ(str(knob4->getShortName()), "knob#4");
  EXPECT_EQ(str(root->getShortName()), "");
  CObject* pluginX = add(root, "pluginX");
  struct Case {
    CObject* o;
    const char* name;
    bool under, within;
  };
  const Case cases[] = {
      {modMain, "plugin", true, true},  {plugin, "plugin", false, true}, {pluginX, "plugin", false, false},
      {modMain, "", true, true},        {root, "", true, true},         {modMain, "plugin.mod", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.o->isUnder(CString(c.name)), c.under) << str(c.o->getFullName()) << " " << c.name;
    EXPECT_EQ(c.o->isWithin(CString(c.name)), c.within) << str(c.o->getFullName()) << " " << c.name;
  }
}

TEST_F(CLookupTest, CheckedFindersReportExactErrors) {
  CObject* unchanged = root;
  CObject* out = unchanged;
  std::vector<std::string> lines = errorLines(modMain->findObjectChecked(out, CString("^missing.x")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Unable to find object '^missing.x' ('plugin.missing.x') at plugin.modMain.");
  EXPECT_EQ(lines[1].rfind("Sources/Core/CObjectLookup( ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 20), " ) // plugin.modMain");
  EXPECT_EQ(out, unchanged);

  CProbe* probe = reinterpret_cast<CProbe*>(root);
  lines = errorLines(modMain->findObjectChecked(probe, CString("/plugin.plain")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Incompatible type of object '/plugin.plain' ('plugin.plain') at plugin.modMain.");
  EXPECT_EQ(probe, nullptr);
  EXPECT_EQ(modMain->findObjectChecked(probe, CString(".panel")), nullptr);
  EXPECT_EQ(probe, panel);
  EXPECT_EQ(modMain->findObjectChecked(out, CString("plugin.plain")), nullptr);
  EXPECT_EQ(out, plain);

  // By attribute.
  out = unchanged;
  EXPECT_EQ(modMain->findObjectByAttr(out, CString("target"), false), nullptr);
  EXPECT_EQ(out, nullptr);
  lines = errorLines(modMain->findObjectByAttr(out, CString("target"), true));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Object name attribute 'target' cannot be empty at plugin.modMain.");

  ASSERT_EQ(modMain->setAttrString(CString("target"), CString(".panel.gone"), true), nullptr);
  out = unchanged;
  lines = errorLines(modMain->findObjectByAttr(out, CString("target"), true));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Name attribute 'target' refers to a non-existent object '.panel.gone' ('plugin.modMain.panel.gone') "
            "at plugin.modMain.");
  EXPECT_EQ(out, unchanged);

  ASSERT_EQ(modMain->setAttrString(CString("target"), CString("^plain"), true), nullptr);
  probe = reinterpret_cast<CProbe*>(root);
  lines = errorLines(modMain->findObjectByAttr(probe, CString("target"), false));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Name attribute 'target' refers to object '^plain' ('plugin.plain') of incompatible type at "
                      "plugin.modMain.");
  EXPECT_EQ(probe, nullptr);
  EXPECT_EQ(modMain->findObjectByAttr(out, CString("target"), true), nullptr);
  EXPECT_EQ(out, plain);
}

TEST_F(CLookupTest, TypedGettersAndSetters) {
  ASSERT_EQ(panel->setAttrString(CString("n"), CString("12px"), true), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(panel->getAttrInt("n"), 0);
    EXPECT_EQ(panel->getAttributes().findValue("n")->flags() & CAttrValue::kIntValid, 0);
  }
  ASSERT_EQ(panel->setAttrString(CString("n"), CString("12"), true), nullptr);
  EXPECT_EQ(panel->getAttrInt("n"), 12);
  EXPECT_DOUBLE_EQ(panel->getAttrDouble("n"), 12.0);
  EXPECT_TRUE(panel->getAttrBool("n"));
  EXPECT_EQ(str(panel->getAttrString("n")), "12");
  EXPECT_EQ(panel->getAttrInt("missing"), 0);
  EXPECT_FALSE(panel->getAttrBool("missing"));
  EXPECT_EQ(&panel->getAttrString("missing"), &emptyString);

  // A typed set with the handler deferred is readable at once; the handler
  // runs with the pending ones.
  events.clear();
  ASSERT_EQ(panel->setAttrDouble(CString("x"), 2.5, false), nullptr);
  EXPECT_DOUBLE_EQ(panel->getAttrDouble("x"), 2.5);
  EXPECT_EQ(panel->getAttrInt("x"), 3);
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(panel->runPendingAttrHandlers(), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"attr 2.5000"});
  ASSERT_EQ(panel->setAttrInt(CString("y"), -4, true), nullptr);
  EXPECT_EQ(str(panel->getAttrString("y")), "-4");
  int target = 0;
  ASSERT_EQ(panel->setAttrPtr(CString("p"), &target, true), nullptr);
  EXPECT_EQ(&panel->getAttrString("p"), &emptyString);
  void* back = nullptr;
  EXPECT_TRUE(panel->getAttributes().findValue("p")->getPointer(back));
  EXPECT_EQ(back, &target);
  ASSERT_EQ(panel->setAttrInt(CString(""), 1, true), nullptr);
  EXPECT_EQ(panel->getAttributes().findValue(""), nullptr);

  // Errors carry one line per level.
  std::vector<std::string> lines = errorLines(panel->setAttrInt(CString("fail"), 1, true));
  // Message and handler lines, then callAttrHandler and the setter.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Bad value.");
  const std::string context = " ) // plugin.modMain.panel";
  EXPECT_EQ(lines[4].substr(lines[4].size() - context.size()), context);

  // A read-only object stores nothing.
  ASSERT_EQ(panel->initChilds(), nullptr);
  ASSERT_TRUE(panel->isReadOnly());
  ASSERT_EQ(panel->setAttrInt(CString("y"), 9, true), nullptr);
  ASSERT_EQ(panel->setAttrDouble(CString("q"), 9, true), nullptr);
  EXPECT_EQ(panel->getAttrInt("y"), -4);
  EXPECT_EQ(panel->getAttributes().findValue("q"), nullptr);
}

TEST_F(CLookupTest, CreateChildFromTagsAndTemplates) {
  CAttrMap init;
  init.setFromString(CString("x"), CString("7"));
  CAttrMap attrs;
  attrs.setFromString(CString("y"), CString("1"));
  events.clear();
  CObject* out = root;
  ASSERT_EQ(modMain->createChild(out, CString("test:probe"), CString("made"), false, &init, &attrs), nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(typeid(*out), typeid(CProbe));
  EXPECT_EQ(str(out->getFullName()), "plugin.modMain.made");
  EXPECT_EQ(out->getState(), 3);
  // attrs first, then the init list; the last queued runs first.
  EXPECT_EQ(events, (std::vector<std::string>{"attr 7", "attr 1"}));

  std::vector<std::string> lines =
      errorLines(modMain->createChild(out, CString("ui:nothing"), CString("n"), true, nullptr, nullptr));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Run-time template 'ui:nothing' does not exist.");
  EXPECT_EQ(out, nullptr);

  // A template made by hand: a "template" child entered under its name.
  CObject* holder = add(plugin, "ui:panel", "template");
  plugin->addRuntimeTemplate(holder, CString("test:probe"));
  EXPECT_TRUE(button->isTemplateDefined(CString("ui:panel")));
  EXPECT_FALSE(root->isTemplateDefined(CString("ui:panel")));
  ASSERT_EQ(panel->createChild(out, CString("ui:panel"), CString("p"), true, nullptr, nullptr), nullptr);
  EXPECT_EQ(typeid(*out), typeid(CProbe));
  EXPECT_EQ(str(out->getTag()), "test:probe");
  EXPECT_EQ(out->getTemplateObject(), holder);

  // The shared root's templates are searched last.
  CObject* sharedHolder = add(shared, "ui:shared-panel", "template");
  shared->addRuntimeTemplate(sharedHolder, CString("core:plain"));
  EXPECT_FALSE(button->isTemplateDefined(CString("ui:shared-panel")));
  CObject::setSharedRoot(shared);
  ASSERT_EQ(panel->createChild(out, CString("ui:shared-panel"), CString("q"), true, nullptr, nullptr), nullptr);
  EXPECT_EQ(typeid(*out), typeid(CObject));
  EXPECT_EQ(out->getTemplateObject(), sharedHolder);
  EXPECT_FALSE(out->isReadOnly());

  // A failing child stays in the tree.
  CAttrMap bad;
  bad.setFromString(CString("fail"), CString("1"));
  lines = errorLines(panel->createChild(out, CString("test:probe"), CString("bad"), false, &bad, nullptr));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Bad value.");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(panel->findChild(CString("bad")), out);

  holder->destroy();
  EXPECT_FALSE(button->isTemplateDefined(CString("ui:panel")));
}

} // namespace
} // namespace orv
