#include "UI/CUIEventBridge.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CString.h"
#include "Platform/CMainLoop.h"
#include "Platform/CRunLoopBackend.h"
#include "Support/CFakeRunLoop.h"
#include "Support/CLogCapture.h"
#include "Support/TestText.h"
#include "UI/CStdEventBridge.h"

namespace orv {
namespace {

using test::str;

// Set by the poster once its send has returned.
std::atomic<bool> gPosterReturned{false};

// A listener that records each delivery: its own name, the thread, and
// whether the poster had returned by then.
class CBridgeProbe : public CObject {
public:
  struct CRun {
    std::string who;
    pthread_t thread;
    bool afterPoster;
  };

  static CObject* create() { return new CBridgeProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "on-ping", CBridgeProbe, onPing);
    ORV_BIND_EVENT(info, "on-again", CBridgeProbe, onAgain);
    ORV_BIND_EVENT(info, "on-fail", CBridgeProbe, onFail);
  }

  CError* onPing() {
    runs.push_back(CRun{str(getFullName()), pthread_self(), gPosterReturned.load()});
    return nullptr;
  }
  // Posts "ping" from its sender through the bridge again, once.
  CError* onAgain() {
    onPing();
    if (runs.size() == 1 && again != nullptr)
      return again->sendEvent(CString("ping"), true);
    return nullptr;
  }
  CError* onFail() { return ORV_ERROR(nullptr, emptyString, "@orvstr_Test_Fail Handler failed."); }

  std::vector<CRun> runs;
  CObject* again = nullptr;
};

class CUIEventBridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    loop.reset();
    gPosterReturned = false;
    CClassInfo* info = CObject::newClassInfo();
    CBridgeProbe::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:bridge-probe"), &CBridgeProbe::create, info), nullptr);
    info = CObject::newClassInfo();
    CStdEventBridge::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("ui:ui-event-bridge"), &CStdEventBridge::create, info), nullptr);
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    sender = add(root, "snd", "core:plain");
  }
  void TearDown() override {
    root->destroy();
    loop.reset();
    loop.setBackend(nullptr);
    CCreatorRegistry::instance().clear();
  }

  CObject* add(CObject* parent, const char* name, const char* tag) {
    CObject* child = nullptr;
    EXPECT_EQ(parent->addChild(child, CString(tag), CString(name), false), nullptr);
    return child;
  }
  // An editor: a bridge owner with one listener to "ping" of the sender.
  CBridgeProbe* editor(const char* name, const char* handler = "on-ping") {
    CObject* ui = add(root, name, "ui:ui-event-bridge");
    auto* probe = static_cast<CBridgeProbe*>(add(ui, "probe", "test:bridge-probe"));
    probe->listenObject(CString("snd"), CString("ping"), CString(handler));
    return probe;
  }
  CUIEventBridge* bridgeOf(CObject* probe) {
    return static_cast<CStdEventBridge*>(probe->getParent())->getBridge();
  }
  // Sends "ping" from a worker thread n times; the flag rises after the last.
  void postFromWorker(int n = 1) {
    std::thread worker([&] {
      for (int i = 0; i < n; ++i)
        CError::release(sender->sendEvent(CString("ping"), false));
      gPosterReturned = true;
    });
    worker.join();
  }

  plat::CMainLoop& loop = plat::CMainLoop::instance();
  CObject* root = nullptr;
  CObject* sender = nullptr;
};

TEST_F(CUIEventBridgeTest, AnEventFromAWorkerRunsOnceOnTheMainThreadAfterThePosterReturned) {
  struct CCase {
    const char* name;
    bool host;
  };
  for (const CCase& c : {CCase{"headless, at runPending", false}, CCase{"in a host, at the eventfd handler", true}}) {
    SCOPED_TRACE(c.name);
    gPosterReturned = false;
    test::CFakeRunLoop host;
    plat::CRunLoopBackend backend;
    if (c.host) {
      ASSERT_NE(backend.attach(&host), nullptr);
    }
    CBridgeProbe* probe = editor(c.host ? "uiHost" : "uiHeadless");
    postFromWorker();
    EXPECT_TRUE(probe->runs.empty());
    EXPECT_EQ(bridgeOf(probe)->pendingCount(), 1);
    if (c.host) {
      EXPECT_EQ(host.dispatch(), 1);
      EXPECT_EQ(host.dispatch(), 0);
    } else {
      EXPECT_EQ(loop.runPending(), 1);
    }
    ASSERT_EQ(probe->runs.size(), 1u);
    EXPECT_TRUE(probe->runs[0].afterPoster);
    EXPECT_TRUE(pthread_equal(probe->runs[0].thread, pthread_self()));
    EXPECT_EQ(bridgeOf(probe)->pendingCount(), 0);
    // Nothing runs a second time.
    EXPECT_EQ(loop.runPending(), 0);
    EXPECT_EQ(probe->runs.size(), 1u);
    probe->getParent()->destroy();
    if (c.host)
      backend.detach(&host);
    EXPECT_EQ(host.refs, 0);
  }
}

TEST_F(CUIEventBridgeTest, DestroyingAnEditorDropsItsQueuedEvents) {
  CBridgeProbe* probe = editor("ui");
  postFromWorker(3);
  EXPECT_EQ(bridgeOf(probe)->pendingCount(), 3);
  EXPECT_EQ(loop.pendingCount(), 3);
  probe->getParent()->destroy();
  // The queued tasks find nothing, also once a new editor stands in its
  // place (ASan reports any copy left behind).
  CBridgeProbe* next = editor("ui");
  EXPECT_EQ(loop.runPending(), 3);
  EXPECT_TRUE(next->runs.empty());
  // A bridge withdrawn at deinit frees what is posted to it afterwards.
  CUIEventBridge* bridge = bridgeOf(next);
  bridge->dropPending();
  CAttrMap data;
  EXPECT_EQ(bridge->postEvent(data), nullptr);
  EXPECT_EQ(bridge->pendingCount(), 0);
  EXPECT_EQ(loop.pendingCount(), 0);
}

TEST_F(CUIEventBridgeTest, AnEventToAListenerDestroyedMeanwhileIsDroppedWithoutError) {
  test::CLogCapture capture;
  CBridgeProbe* probe = editor("ui");
  CObject* ui = probe->getParent();
  postFromWorker();
  probe->destroy();
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(capture.count(), 0u) << capture.text();
  // Its handler's error, by contrast, reaches the log with the bridge's
  // location.
  auto* failing = static_cast<CBridgeProbe*>(add(ui, "failing", "test:bridge-probe"));
  failing->listenObject(CString("snd"), CString("ping"), CString("on-fail"));
  postFromWorker();
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_TRUE(capture.contains("Handler failed.")) << capture.text();
  EXPECT_TRUE(capture.contains("Sources/UI/CUIEventBridge")) << capture.text();
}

TEST_F(CUIEventBridgeTest, TwoEditorsEachRunOnlyTheirOwnEvents) {
  CBridgeProbe* a = editor("uiA");
  CBridgeProbe* b = editor("uiB");
  // Each send posts once to each bridge; the ids come from one counter.
  postFromWorker(3);
  EXPECT_EQ(bridgeOf(a)->pendingCount(), 3);
  EXPECT_EQ(bridgeOf(b)->pendingCount(), 3);
  EXPECT_EQ(loop.runPending(), 6);
  for (CBridgeProbe* probe : {a, b}) {
    ASSERT_EQ(probe->runs.size(), 3u);
    for (const auto& run : probe->runs)
      EXPECT_EQ(run.who, str(probe->getFullName()));
  }
  // With B gone before its tasks ran, A still runs exactly its own.
  postFromWorker(2);
  b->getParent()->destroy();
  EXPECT_EQ(loop.runPending(), 4);
  EXPECT_EQ(a->runs.size(), 5u);
}

TEST_F(CUIEventBridgeTest, AHandlerThatPostsAgainDoesNotDeadlock) {
  CBridgeProbe* probe = editor("ui", "on-again");
  probe->again = sender;
  postFromWorker();
  // The handler's own post waits for the next turn.
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(probe->runs.size(), 1u);
  EXPECT_EQ(bridgeOf(probe)->pendingCount(), 1);
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(probe->runs.size(), 2u);
  EXPECT_EQ(loop.runPending(), 0);
}

} // namespace
} // namespace orv
