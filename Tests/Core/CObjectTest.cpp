#include "Core/CObject.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Support/CLogCapture.h"

namespace orv {
namespace {

std::string str(const CString& s) {
  return std::string(CString::copyNarrow(s).narrowData(), size_t(s.length()));
}

std::vector<std::string> errorLines(CError* error) {
  std::vector<std::string> lines;
  if (error != nullptr) {
    for (int32_t i = 0; i < error->lineCount(); ++i)
      lines.push_back(str(error->line(i)));
    CError::release(error);
  }
  return lines;
}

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
};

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
  EXPECT_EQ(lines[1].rfind("Sources/Core/CObject( ", 0), 0u) << lines[1];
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

} // namespace
} // namespace orv
