#include "Core/CObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObjectEventHost.h"
#include "Core/CString.h"
#include "Platform/CMainLoop.h"
#include "Support/CLogCapture.h"
#include "UI/CStdEventBridge.h"
#include "UI/CUIEventBridge.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

std::vector<std::string> gCalls;
CObject* gSender = nullptr;

class CListenerProbe : public CObject {
public:
  static CObject* create() { return new CListenerProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT_DATA(info, "on-ping", CListenerProbe, onPing);
    ORV_BIND_EVENT(info, "on-plain", CListenerProbe, onPlain);
    ORV_BIND_EVENT_DATA(info, "on-send", CListenerProbe, onSend);
    ORV_BIND_EVENT_DATA(info, "on-unlisten", CListenerProbe, onUnlisten);
    ORV_BIND_EVENT(info, "on-fail", CListenerProbe, onFail);
    ORV_BIND_EVENT_DATA(info, "on-count", CListenerProbe, onCount);
  }

  void note(const char* what, CAttrMap* data) {
    std::string line = str(getShortName()) + " " + what;
    CString event;
    if (data && data->getText("event-name", event))
      line += ' ' + str(event);
    gCalls.push_back(line);
  }
  CError* onPing(CAttrMap& data) {
    note("ping", &data);
    return nullptr;
  }
  CError* onPlain() {
    note("plain", nullptr);
    return nullptr;
  }
  // Sends "pong" from the same sender, once.
  CError* onSend(CAttrMap& data) {
    note("send", &data);
    static bool sent = false;
    if (!sent) {
      sent = true;
      CError* error = gSender->sendEvent(CString("pong"), false);
      sent = false;
      if (error)
        return ORV_ERROR(error);
    }
    return nullptr;
  }
  CError* onUnlisten(CAttrMap& data) {
    note("unlisten", &data);
    if (other)
      other->unlistenObject(CString("snd"), CString("ping"));
    return nullptr;
  }
  CError* onFail() {
    note("fail", nullptr);
    return ORV_ERROR(nullptr, emptyString, "@orvstr_Test_Fail Handler failed.");
  }
  // Counts deliveries per thread (the threaded test).
  CError* onCount(CAttrMap& data) {
    (void)data;
    if (!pthread_equal(pthread_self(), findEventBridge()->getOwnerThread()))
      wrongThread.fetch_add(1);
    counted.fetch_add(1);
    return nullptr;
  }

  CObject* other = nullptr;
  std::atomic<int> counted{0};
  std::atomic<int> wrongThread{0};
};

class CObjectEventTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    plat::CMainLoop::instance().reset();
    gCalls.clear();
    CClassInfo* info = CObject::newClassInfo();
    CListenerProbe::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:listener"), &CListenerProbe::create, info), nullptr);
    info = CObject::newClassInfo();
    CStdEventBridge::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("ui:ui-event-bridge"), &CStdEventBridge::create, info), nullptr);
    host = new CObjectEventHost();
    root = CObject::create();
    root->initRoot(host);
    ui = add(root, "ui", "ui:ui-event-bridge");
    l1 = listener(ui, "l1");
    l2 = listener(ui, "l2");
    l3 = listener(ui, "l3");
  }
  void TearDown() override {
    root->destroy();
    gSender = nullptr;
    plat::CMainLoop::instance().reset();
    CCreatorRegistry::instance().clear();
  }

  CObject* add(CObject* parent, const char* name, const char* tag = "core:plain") {
    CObject* child = nullptr;
    EXPECT_EQ(parent->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }
  CListenerProbe* listener(CObject* parent, const char* name) {
    return static_cast<CListenerProbe*>(add(parent, name, "test:listener"));
  }
  void listen(CObject* l, const char* event, const char* handler, const char* sender = "snd") {
    l->listenObject(CString(sender), CString(event), CString(handler));
  }
  CError* send(const char* event, bool force = false) { return gSender->sendEvent(CString(event), force); }

  CObjectEventHost* host = nullptr;
  CObject* root = nullptr;
  CObject* ui = nullptr;
  CListenerProbe *l1 = nullptr, *l2 = nullptr, *l3 = nullptr;
};

TEST_F(CObjectEventTest, ListenersBySenderName) {
  test::CLogCapture capture;
  listen(l1, "ping", "on-ping");
  listen(l1, "ping", "on-plain"); // the first subscription stays
  listen(l2, "ping", "on-plain");
  listen(l3, "other", "on-ping");
  listen(l1, "ping", "nope");
  EXPECT_TRUE(capture.contains("Event handler 'nope' not found in listenObject(). // ui.l1")) << capture.text();
  CObject* outside = add(root, "outside", "test:listener"); // no bridge owner above it
  listen(outside, "ping", "on-ping");
  EXPECT_EQ(host->listenerCount(CString("snd"), CString("ping")), 3);

  // The sender is created after the subscriptions.
  gSender = add(root, "snd");
  ASSERT_EQ(send("ping"), nullptr);
  std::vector<std::string> got = gCalls;
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"l1 ping ping", "l2 plain"}));

  gCalls.clear();
  l2->unlistenObject(CString("snd"), CString("ping"));
  EXPECT_FALSE(l2->isListening(CString("snd"), CString("ping")));
  ASSERT_EQ(send("ping"), nullptr);
  EXPECT_EQ(gCalls, std::vector<std::string>{"l1 ping ping"});

  // Data sent without listeners for the sender stays untouched.
  CAttrMap data;
  ASSERT_EQ(l3->sendEventWithData(CString("ping"), data, false), nullptr);
  EXPECT_EQ(data.count(), 0);

  // Destroyed listeners leave the host; the entry goes with the last one.
  l1->destroy();
  outside->destroy();
  l3->destroy();
  EXPECT_EQ(host->senderCount(), 0);
}

TEST_F(CObjectEventTest, NestedSendRunsTheFirstEventsListenersFirst) {
  gSender = add(root, "snd");
  listen(l1, "ping", "on-send");
  listen(l2, "ping", "on-send");
  listen(l3, "pong", "on-ping");
  ASSERT_EQ(send("ping"), nullptr);
  ASSERT_EQ(gCalls.size(), 3u);
  // Each delivery sees the data of its own send.
  EXPECT_EQ(gCalls[0].substr(2), " send ping");
  EXPECT_EQ(gCalls[1].substr(2), " send ping");
  EXPECT_EQ(gCalls[2], "l3 ping pong");
}

TEST_F(CObjectEventTest, UnsubscribedDuringTheSendIsNotCalled) {
  gSender = add(root, "snd");
  l1->other = l2;
  l2->other = l1;
  listen(l1, "ping", "on-unlisten");
  listen(l2, "ping", "on-unlisten");
  ASSERT_EQ(send("ping"), nullptr);
  // Whichever runs first removes the other before its delivery ran.
  EXPECT_EQ(gCalls.size(), 1u);
  gCalls.clear();
  ASSERT_EQ(send("ping"), nullptr);
  EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(CObjectEventTest, HandlerErrorsEndTheSendAndRunEventErrors) {
  gSender = add(root, "snd");
  listen(l1, "ping", "on-fail");
  std::vector<std::string> lines = errorLines(send("ping"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Handler failed.");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 9), " ) // snd");

  lines = errorLines(l1->runEvent(CString("nope")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Unknown event 'nope'.");
  EXPECT_EQ(lines[1].rfind("Sources/Core/CObjectEvents( ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 11), " ) // ui.l1");

  // A tree without a host: running works, sending reaches nobody.
  CObject* shared = CObject::create();
  shared->initRoot(nullptr);
  CObject* s = add(shared, "s", "test:listener");
  EXPECT_EQ(s->getListenerId(), -1);
  listen(s, "ping", "on-ping", "s");
  EXPECT_EQ(s->sendEvent(CString("ping"), false), nullptr);
  EXPECT_TRUE(gCalls.size() == 1u);
  ASSERT_EQ(s->runEvent(CString("on-plain")), nullptr);
  EXPECT_EQ(gCalls.back(), "s plain");
  shared->destroy();
}

TEST_F(CObjectEventTest, BridgedDeliveriesRunWhenTheLoopIsDrained) {
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  gSender = add(root, "snd");
  listen(l1, "ping", "on-ping");
  CAttrMap data;
  data.setFromString(CString("x"), CString("1"));
  ASSERT_EQ(gSender->sendEventWithData(CString("ping"), data, true), nullptr);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(loop.pendingCount(), 1);
  EXPECT_EQ(str(data.findValue("listener")->textForm()[0]), "ui.l1");
  EXPECT_EQ(str(data.findValue("listener-proc")->textForm()[0]), "on-ping");
  EXPECT_EQ(data.findValue("listener-id")->kind(), CAttrValue::kInt);
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"l1 ping ping"});

  // A listener replaced at the same path before the loop ran is skipped.
  gCalls.clear();
  ASSERT_EQ(send("ping", true), nullptr);
  l1->destroy();
  l1 = listener(ui, "l1");
  listen(l1, "ping", "on-ping");
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_TRUE(gCalls.empty());

  // Sending by host id goes through the bridge.
  ASSERT_EQ(CObjectEventHost::sendEventToHost(root->getEventHostId(), CString("snd"), CString("ping"), data),
            nullptr);
  EXPECT_TRUE(gCalls.empty());
  loop.runPending();
  EXPECT_EQ(gCalls, std::vector<std::string>{"l1 ping ping"});
  EXPECT_EQ(CObjectEventHost::sendEventToHost(-5, CString("snd"), CString("ping"), data), nullptr);
}

TEST_F(CObjectEventTest, ReleaseBridgedDestroysOnTheLoop) {
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  CObject* child = listener(l1, "child");
  child->releaseBridged();
  EXPECT_EQ(l1->getChildCount(), 1);
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(l1->getChildCount(), 0);

  // Withdrawn with the bridge owner: a pending release does nothing later.
  CObject* other = listener(l2, "other");
  other->releaseBridged();
  CUIEventBridge* bridge = static_cast<CStdEventBridge*>(ui)->getBridge();
  EXPECT_EQ(bridge->pendingCount(), 1);
  ui->destroy();
  EXPECT_EQ(loop.runPending(), 1);
  // Without a bridge owner above the parent nothing is posted.
  CObject* orphan = add(add(root, "plain"), "orphan");
  orphan->releaseBridged();
  EXPECT_EQ(loop.pendingCount(), 0);
}

TEST_F(CObjectEventTest, TwoThreadsSendingFromOneSenderKeepTheirDeliveries) {
  gSender = add(root, "snd");
  constexpr int kSends = 200;
  std::mutex treeMutex;
  std::condition_variable ready;
  int built = 0;
  bool go = false;
  CListenerProbe* listeners[2] = {nullptr, nullptr};

  auto worker = [&](int index) {
    {
      std::unique_lock<std::mutex> lock(treeMutex);
      // A bridge owner of this thread with one listener under it.
      CObject* owner = add(root, index == 0 ? "bridgeA" : "bridgeB", "ui:ui-event-bridge");
      CListenerProbe* l = listener(owner, "l");
      listen(l, "tick", "on-count");
      listeners[index] = l;
      ++built;
      ready.notify_all();
      ready.wait(lock, [&] { return go; });
    }
    for (int i = 0; i < kSends; ++i) {
      CError* error = gSender->sendEvent(CString("tick"), false);
      EXPECT_EQ(error, nullptr);
      CError::release(error);
    }
  };
  std::thread a(worker, 0);
  std::thread b(worker, 1);
  {
    std::unique_lock<std::mutex> lock(treeMutex);
    ready.wait(lock, [&] { return built == 2; });
    go = true;
    ready.notify_all();
  }
  a.join();
  b.join();
  // Each thread ran its own listener's deliveries and posted the other's.
  for (CListenerProbe* l : listeners) {
    EXPECT_EQ(l->counted.load(), kSends);
    EXPECT_EQ(l->wrongThread.load(), 0);
  }
  EXPECT_EQ(plat::CMainLoop::instance().runPending(), 2 * kSends);
  for (CListenerProbe* l : listeners)
    EXPECT_EQ(l->counted.load(), 2 * kSends);
}

} // namespace
} // namespace orv
