#include "Core/CTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Platform/CMainLoop.h"
#include "Support/CLogCapture.h"
#include "UI/CStdEventBridge.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;

using Lines = std::vector<std::string>;

Lines gCalls;

int callCount(const std::string& what) {
  return int(std::count(gCalls.begin(), gCalls.end(), what));
}

// A target class that can be asked for area updates.
class CViewProbe : public CObject {
public:
  static CObject* create() { return new CViewProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "request-view-area-updates", CViewProbe, onRequest);
  }
  CError* onRequest() {
    gCalls.push_back("request " + str(getFullName()));
    return nullptr;
  }
};

// An object class that is no view.
class COtherProbe : public CObject {
public:
  static CObject* create() { return new COtherProbe(); }
};

// An interface implemented beside CObject.
class CProbeInterface {
public:
  virtual ~CProbeInterface() = default;
  virtual int probe() const = 0;
};

class CImplProbe : public CObject, public CProbeInterface {
public:
  static CObject* create() { return new CImplProbe(); }
  int probe() const override { return 7; }
};

class COwnerProbe : public CObject {
public:
  static CObject* create() { return new COwnerProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "on-change", COwnerProbe, onChange);
    ORV_BIND_EVENT_DATA(info, "on-ping", COwnerProbe, onPing);
    ORV_BIND_EVENT_DATA(info, "on-pong", COwnerProbe, onPong);
  }
  CError* onChange() {
    gCalls.push_back("change");
    if (onChangeHook)
      onChangeHook();
    return nullptr;
  }
  CError* onPing(CAttrMap& data) { return heard("ping", data); }
  CError* onPong(CAttrMap& data) { return heard("pong", data); }
  CError* heard(const char* handler, CAttrMap& data) {
    CString sender, event;
    data.getText("sender", sender);
    data.getText("event-name", event);
    gCalls.push_back(std::string(handler) + " " + str(event) + " from " + str(sender));
    return nullptr;
  }

  CTarget<CViewProbe*> view;
  std::function<void()> onChangeHook;
};

class CTargetTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    plat::CMainLoop::instance().reset();
    gCalls.clear();
    reg("test:view", &CViewProbe::create, &CViewProbe::registerEvents);
    reg("test:other", &COtherProbe::create, &CObject::registerEvents);
    reg("test:impl", &CImplProbe::create, &CObject::registerEvents);
    reg("test:owner", &COwnerProbe::create, &COwnerProbe::registerEvents);
    reg("ui:ui-event-bridge", &CStdEventBridge::create, &CStdEventBridge::registerEvents);
    host = new CObjectEventHost();
    root = CObject::create();
    root->initRoot(host);
    ui = add(root, "ui", "ui:ui-event-bridge");
    owner = static_cast<COwnerProbe*>(add(ui, "owner", "test:owner"));
  }
  void TearDown() override {
    root->destroy();
    plat::CMainLoop::instance().reset();
    CCreatorRegistry::instance().clear();
  }

  void reg(const char* tag, CObject::CreateFunction create, void (*registerEvents)(CClassInfo*)) {
    CClassInfo* info = CObject::newClassInfo();
    registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString(tag), create, info), nullptr);
  }
  CObject* add(CObject* parent, const char* name, const char* tag = "test:other") {
    CObject* child = nullptr;
    EXPECT_EQ(parent->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }
  void link(const char* path) { ASSERT_EQ(owner->setAttrString(CString("link"), CString(path), true), nullptr); }
  void send(CObject* sender, const char* event) { ASSERT_EQ(sender->sendEvent(CString(event), false), nullptr); }
  bool listens(const char* sender, const char* event) { return owner->isListening(CString(sender), CString(event)); }

  CObjectEventHost* host = nullptr;
  CObject* root = nullptr;
  CObject* ui = nullptr;
  COwnerProbe* owner = nullptr;
};

TEST_F(CTargetTest, PathAndClassCheck) {
  CObject* view = add(ui, "v", "test:view");
  add(ui, "o", "test:other");
  CObject* win = add(owner, "win", "test:view");
  struct Case {
    const char* attrName;
    const char* attrValue; // null: the owner has no such attribute
    const char* defaultPath;
    std::string path;
    CObject* found;
  };
  const Case cases[] = {
      // A missing attribute gives the empty path; the default is not tried.
      {"link", nullptr, ".win", "", nullptr},
      {"", nullptr, ".win", ".win", win},
      {"link", "ui.v", ".win", "ui.v", view},
      {"link", "ui.o", "", "ui.o", nullptr}, // another class counts as missing
      {"link", "ui.none", "", "ui.none", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    owner->getAttributes().remove("link");
    if (c.attrValue)
      link(c.attrValue);
    CTarget<CViewProbe*> target;
    target.init(owner, CString(c.defaultPath), CString(), nullptr, CString(c.attrName));
    EXPECT_EQ(str(target.getPath()), c.path);

    test::CLogCapture quiet;
    EXPECT_EQ(target.get(), c.found);
    EXPECT_EQ(quiet.count(), 0u); // not required: silent

    target.isRequired = true;
    test::CLogCapture capture;
    EXPECT_EQ(target.get(), c.found);
    EXPECT_EQ(target.get(), c.found);
    if (c.found == nullptr) {
      const std::string notFound = "Target object not found: " + c.path + " (attr: " + c.attrName + ")";
      EXPECT_EQ(capture.lines(), (Lines{notFound, "Owner: ui.owner", notFound, "Owner: ui.owner"}));
    } else {
      EXPECT_EQ(capture.count(), 0u);
    }
  }

  // Any object for CObject*; the interface for an interface type.
  CObject* impl = add(ui, "i", "test:impl");
  CTarget<CObject*> any;
  any.init(owner, CString("ui.o"), CString(), nullptr, CString());
  EXPECT_EQ(any.get(), ui->findChild(CString("o")));
  CTarget<CProbeInterface*> iface;
  iface.init(owner, CString("ui.i"), CString(), nullptr, CString());
  ASSERT_EQ(iface.get(), dynamic_cast<CProbeInterface*>(impl));
  EXPECT_EQ(iface->probe(), 7);
  iface.init(owner, CString("ui.v"), CString(), nullptr, CString());
  EXPECT_EQ(iface.get(), nullptr);
}

TEST_F(CTargetTest, ChangeEventsOnEveryMoveOfTheTarget) {
  link("ui.v");
  owner->view.init(owner, CString(), CString("on-change"), nullptr, CString("link"));
  EXPECT_EQ(callCount("change"), 1); // init announces, nothing resolved yet

  CObject* first = add(ui, "v", "test:view");
  EXPECT_EQ(owner->view.get(), first);
  EXPECT_EQ(owner->view.get(), first);
  EXPECT_EQ(callCount("change"), 2);

  // Re-created under the same name, and in the pool at the same address.
  first->destroy();
  CObject* second = add(ui, "v", "test:view");
  ASSERT_EQ(second, first) << "the pool did not reuse the block";
  EXPECT_EQ(owner->view.get(), second);
  EXPECT_EQ(callCount("change"), 3);
  EXPECT_EQ(owner->view.get(), second);
  EXPECT_EQ(callCount("change"), 3);

  second->destroy();
  EXPECT_EQ(owner->view.get(), nullptr);
  EXPECT_EQ(owner->view.get(), nullptr);
  EXPECT_EQ(callCount("change"), 4);

  // The path attribute changes: the next get follows it.
  CObject* other = add(ui, "w", "test:view");
  link("ui.w");
  EXPECT_EQ(owner->view.get(), other);
  EXPECT_EQ(callCount("change"), 5);

  // init announces again and forgets the found object.
  owner->view.init(owner, CString(), CString("on-change"), nullptr, CString("link"));
  EXPECT_EQ(callCount("change"), 6);
  EXPECT_EQ(owner->view.get(), other);
  EXPECT_EQ(callCount("change"), 7);

  // Another event owner receives the change event.
  COwnerProbe* listener = static_cast<COwnerProbe*>(add(ui, "listener", "test:owner"));
  CTarget<CObject*> target;
  target.init(owner, CString("ui.w"), CString("on-change"), listener, CString());
  EXPECT_EQ(target.getEventOwner(), listener);
  EXPECT_EQ(callCount("change"), 8);
}

TEST_F(CTargetTest, HandlerReadingTheTargetRaisesNoSecondChange) {
  CObject* first = add(ui, "v", "test:view");
  Lines seen;
  owner->onChangeHook = [&] {
    CViewProbe* found = owner->view.get();
    seen.push_back(found ? str(found->getFullName()) : "null");
  };
  link("ui.v");
  owner->view.init(owner, CString(), CString("on-change"), nullptr, CString("link"));
  EXPECT_EQ(callCount("change"), 1);
  EXPECT_EQ(seen, Lines{"ui.v"});
  EXPECT_EQ(owner->view.get(), first); // taken over by the handler's read
  EXPECT_EQ(callCount("change"), 1);

  first->destroy();
  EXPECT_EQ(owner->view.get(), nullptr);
  EXPECT_EQ(callCount("change"), 2);
  CObject* second = add(ui, "v", "test:view");
  EXPECT_EQ(owner->view.get(), second);
  EXPECT_EQ(callCount("change"), 3);
  EXPECT_EQ(seen, (Lines{"ui.v", "null", "ui.v"}));
}

TEST_F(CTargetTest, SubscriptionsFollowThePathAtInit) {
  CObject* a = add(ui, "a");
  CObject* b = add(ui, "b");
  test::CLogCapture capture;

  // Before init only the map entry is made.
  owner->view.listenEvent(CString("ping"), CString("on-ping"));
  EXPECT_FALSE(listens("ui.a", "ping"));
  link("ui.a");
  owner->view.init(owner, CString(), CString(), nullptr, CString("link"));
  EXPECT_EQ(str(owner->view.getTargetFullName()), "ui.a");
  send(a, "ping");
  EXPECT_EQ(gCalls, Lines{"ping ping from ui.a"});

  // A new path: get follows it at once, the listening only at the next init.
  gCalls.clear();
  link("ui.b");
  send(a, "ping");
  send(b, "ping");
  EXPECT_EQ(gCalls, Lines{"ping ping from ui.a"});
  owner->view.init(owner, CString(), CString(), nullptr, CString("link"));
  gCalls.clear();
  send(a, "ping");
  send(b, "ping");
  EXPECT_EQ(gCalls, Lines{"ping ping from ui.b"});
  EXPECT_FALSE(listens("ui.a", "ping"));

  // Added after init: listens at once. A new handler for an event replaces the old one.
  owner->view.listenEvent(CString("pong"), CString("on-pong"));
  owner->view.listenEvent(CString("ping"), CString("on-pong"));
  gCalls.clear();
  send(b, "ping");
  send(b, "pong");
  EXPECT_EQ(gCalls, (Lines{"pong ping from ui.b", "pong pong from ui.b"}));

  // A re-created target is heard without a new init.
  b->destroy();
  b = add(ui, "b");
  gCalls.clear();
  send(b, "pong");
  EXPECT_EQ(gCalls, Lines{"pong pong from ui.b"});

  // An unknown handler is reported by the owner; the entry stays.
  owner->view.listenEvent(CString("tick"), CString("no-such"));
  EXPECT_TRUE(capture.contains("Event handler 'no-such' not found in listenObject(). // ui.owner"));
  EXPECT_NE(owner->view.getListenMap().find("tick"), nullptr);

  owner->view.reset();
  EXPECT_FALSE(listens("ui.b", "ping"));
  EXPECT_FALSE(listens("ui.b", "pong"));
  EXPECT_TRUE(owner->view.getListenMap().isEmpty());
  EXPECT_EQ(host->senderCount(), 0);
}

TEST_F(CTargetTest, SubscriptionsAreCancelledUnderTheNameTheyWereMadeUnder) {
  // "b#" names the b with the largest index: which full name that is
  // changes when another b is added.
  add(ui, "b");
  add(ui, "a");
  CTarget<CObject*> target;
  target.listenEvent(CString("ping"), CString("on-ping"));
  target.init(owner, CString("ui.b#"), CString(), nullptr, CString());
  EXPECT_TRUE(listens("ui.b", "ping"));
  add(ui, "b"); // ui.b#1
  EXPECT_EQ(str(owner->resolveFullName(CString("ui.b#"))), "ui.b#1");

  target.init(owner, CString("ui.a"), CString(), nullptr, CString());
  EXPECT_FALSE(listens("ui.b", "ping"));
  EXPECT_TRUE(listens("ui.a", "ping"));

  {
    CTarget<CObject*> scoped;
    scoped.listenEvent(CString("pong"), CString("on-pong"));
    scoped.init(owner, CString("ui.b#"), CString(), nullptr, CString());
    EXPECT_TRUE(listens("ui.b#1", "pong"));
    add(ui, "b"); // ui.b#2
  }
  EXPECT_FALSE(listens("ui.b#1", "pong"));
  EXPECT_TRUE(listens("ui.a", "ping"));
}

TEST_F(CTargetTest, ViewAreaUpdatesAreRequestedFromEachNewTarget) {
  CTarget<CObject*> target;
  target.listenEvent(CString("view-area-update"), CString("on-ping"));
  target.init(owner, CString("ui.later"), CString(), nullptr, CString());
  EXPECT_TRUE(listens("ui.later", "view-area-update"));
  EXPECT_EQ(target.get(), nullptr);

  CObject* later = add(ui, "later", "test:view");
  EXPECT_EQ(target.get(), later);
  EXPECT_EQ(target.get(), later);
  EXPECT_EQ(gCalls, Lines{"request ui.later"});
  send(later, "view-area-update");
  EXPECT_EQ(gCalls.back(), "ping view-area-update from ui.later");

  // A move to null requests nothing; a target without the handler gives one
  // logged error per move.
  later->destroy();
  gCalls.clear();
  EXPECT_EQ(target.get(), nullptr);
  EXPECT_TRUE(gCalls.empty());
  add(ui, "later", "test:other");
  test::CLogCapture capture;
  EXPECT_NE(target.get(), nullptr);
  EXPECT_NE(target.get(), nullptr);
  const Lines logged = capture.lines();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "Unknown event 'request-view-area-updates'."), 1)
      << capture.text();

  // A change handler that destroys the target: nothing is asked of it.
  CObject* other = ui->findChild(CString("later"));
  other->destroy();
  CObject* doomed = add(ui, "later", "test:view");
  target.init(owner, CString("ui.later"), CString("on-change"), nullptr, CString());
  owner->onChangeHook = [&] {
    if (doomed) {
      doomed->destroy();
      doomed = nullptr;
    }
  };
  gCalls.clear();
  EXPECT_NE(target.get(), nullptr); // the result of the lookup, already stale
  EXPECT_EQ(gCalls, Lines{"change"});
  EXPECT_EQ(target.get(), nullptr);
}

TEST_F(CTargetTest, ArrowAccessOnAMissingTargetLogs) {
  const std::string nullUse = "NULL pointer usage detected!";
  struct Case {
    bool withOwner;
    bool required;
    Lines expected;
  };
  const Case cases[] = {
      {true, false, {nullUse, "Owner: ui.owner", "ObjectName: ui.none"}},
      {true,
       true,
       {"Target object not found: ui.none (attr: link)", "Owner: ui.owner", nullUse, "Owner: ui.owner",
        "ObjectName: ui.none"}},
      {false, false, {nullUse, "ObjectName: .dflt"}},
      {false, true, {"Target object not found: .dflt (attr: link)", nullUse, "ObjectName: .dflt"}},
  };
  link("ui.none");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.withOwner) + std::to_string(c.required));
    CTarget<CViewProbe*> target;
    target.init(c.withOwner ? owner : nullptr, CString(".dflt"), CString(), nullptr, CString("link"));
    target.isRequired = c.required;
    test::CLogCapture capture;
    EXPECT_EQ(target.operator->(), nullptr);
    EXPECT_EQ(capture.lines(), c.expected);
  }

  // Found: the pointer, and nothing logged.
  CObject* view = add(ui, "none", "test:view");
  CTarget<CViewProbe*> target;
  target.init(owner, CString(), CString(), nullptr, CString("link"));
  test::CLogCapture capture;
  EXPECT_EQ(target.operator->(), view);
  EXPECT_EQ(capture.count(), 0u);

  // Lines are cut to 1023 characters.
  const std::string longPath(2000, 'x');
  link(longPath.c_str());
  view->destroy();
  target.isRequired = true;
  EXPECT_EQ(target.get(), nullptr);
  ASSERT_GE(capture.count(), 1u);
  EXPECT_EQ(capture.lines()[0].size(), 1023u);
  EXPECT_EQ(capture.lines()[0].rfind("Target object not found: xxx", 0), 0u);
}

TEST_F(CTargetTest, CopiesMakeNoSubscriptionsOfTheirOwn) {
  CObject* a = add(ui, "a", "test:view");
  CTarget<CViewProbe*> original;
  original.listenEvent(CString("ping"), CString("on-ping"));
  original.init(owner, CString("ui.a"), CString(), nullptr, CString());
  ASSERT_TRUE(listens("ui.a", "ping"));
  EXPECT_EQ(original.get(), a);
  {
    CTarget<CViewProbe*> copy(original);
    EXPECT_EQ(copy.getOwner(), owner);
    EXPECT_NE(copy.getListenMap().find("ping"), nullptr);
    EXPECT_TRUE(copy.getTargetFullName().isEmpty());
    EXPECT_EQ(copy.get(), a); // same object found: no announcement needed
  }
  EXPECT_TRUE(listens("ui.a", "ping"));
  {
    // Its own init finds the owner listening already: that listening is not its own.
    CTarget<CViewProbe*> copy(original);
    copy.init(owner, CString("ui.a"), CString(), nullptr, CString());
  }
  EXPECT_TRUE(listens("ui.a", "ping"));
  {
    // Owned copies in an array of references live in the pool.
    CPtrArray<CTarget<CViewProbe*>> targets;
    targets.add(newOwned<CTarget<CViewProbe*>>(original));
    EXPECT_EQ((*targets[0]).get(), a);
  }
  EXPECT_TRUE(listens("ui.a", "ping"));
  original.reset();
  EXPECT_FALSE(listens("ui.a", "ping"));
}

} // namespace
} // namespace orv
