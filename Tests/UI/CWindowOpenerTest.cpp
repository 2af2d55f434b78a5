// The window opener: a window made at once, or once the object its request
// waits for is gone, or never after the time-out; one request per owner and
// template; popup windows told to the owner's window; errors that keep the
// requests not yet made; requests posted during a pass; and the
// update timer that runs the passes while requests wait, on the virtual
// clock.

#include "UI/CWindowOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStartTime.h"
#include "Core/CreatorTable.h"
#include "Platform/CClock.h"
#include "Platform/CMainLoop.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowopener"));

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;
using Attrs = test::CWindowTestTree::Attrs;

Strings gLog;

// The virtual clock: 1 ns later at each read, so that some time always
// passes between a posting and its pass.
uint64_t gNanos = 0;
uint64_t virtualNanos() { return ++gNanos; }
constexpr uint64_t kSecond = 1000000000;

std::string line(const std::string& who, const char* event, CAttrMap& data) {
  std::string out = who + " " + event;
  for (auto& entry : data) {
    CString text;
    entry.value.getText(text);
    out += ' ' + str(entry.key) + "=" + str(text);
  }
  return out;
}

// An owner view that logs "popup-created"; with "repost" set it posts the
// template named there from inside the handler.
class COwnerView : public CView {
public:
  static CObject* create() { return new COwnerView(); }
  static void registerEvents(CClassInfo* info) {
    CView::registerEvents(info);
    info->events.addData(CString("popup-created"), &onCreated);
  }

private:
  static CError* onCreated(CObject* object, CAttrMap& data) {
    gLog.push_back(line(str(object->getShortName()), "popup-created", data));
    const CString repost(object->getAttrString("repost"));
    if (repost.isEmpty())
      return nullptr;
    CError* err = object->setAttrString(CString("repost"), CString(), false);
    auto* shared = dynamic_cast<CWindowSharedData*>(object->findObject(CString("ui.window-shared-data")));
    if (err == nullptr && shared != nullptr)
      err = shared->openWindow(object->getFullName(), repost, CString("again"), CAttrMap(), CString(), false);
    return err;
  }
};

// The renderer, logging the popups it is told of.
class CLoggingRenderer : public CWindowRenderer {
public:
  static CObject* create() { return new CLoggingRenderer(); }
  CError* onPopupChanged(CAttrMap& data) override {
    gLog.push_back(line("renderer", "popup-changed", data));
    return CWindowRenderer::onPopupChanged(data);
  }
};

class CWindowOpenerTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:window-renderer", &CLoggingRenderer::create, &CWindowRenderer::registerEvents},
        {"ui:window-opener", &CWindowOpener::create, &CWindowOpener::registerEvents},
        {"test:owner-view", &COwnerView::create, &COwnerView::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    gLog.clear();
    // From the library's start, where the interface clock reads 0.
    gNanos = CStartTime::nanos();
    previousClock = plat::CClock::setSource(&virtualNanos);
  }
  void TearDown() override {
    plat::CClock::setSource(previousClock);
    gLog.clear();
    test::CViewTestFixture::TearDown();
  }

  // The window "ui.win" with the owner "ui.win.owner", the object
  // "ui.blocker" and the templates "test:plain" (a view with "a" 0),
  // "test:popup" (a popup window's view that says it is no local popup) and
  // "test:local" (a local popup); the opener gets the attributes.
  Strings load(test::CWindowTestTree& tree, const Attrs& openerAttrs, const Attrs& ownerAttrs = {}) {
    auto& b = tree.b;
    Attrs opener = openerAttrs;
    for (const auto& [key, value] : Attrs{{"timer-tag", "ui:update-timer"}, {"update-interval", "0.2"}})
      if (std::none_of(openerAttrs.begin(), openerAttrs.end(), [&](const auto& a) { return a.first == key; }))
        opener.emplace_back(key, value);
    return tree.load(
        {tree.window("win", {}, {}, nullptr, {b.child("test:owner-view", "owner", b.element(ownerAttrs))}),
         b.child("core:object", "blocker", b.element({})),
         b.templ("test:plain", "ui:view", b.element({{"a", "0"}})),
         b.templ("test:popup", "ui:view", b.element({{"is-popup-window", "true"}, {"is-local-popup", "false"}})),
         b.templ("test:local", "ui:view", b.element({{"is-local-popup", "true"}, {"window", "ui.elsewhere"}}))},
        {b.child("ui:window-opener", "window-opener", b.element(opener))});
  }
  static CWindowOpener* opener(test::CWindowTestTree& tree) {
    return dynamic_cast<CWindowOpener*>(tree.find("ui.window-shared-data.window-opener"));
  }
  // Posts through the shared data, as views do.
  static Strings post(test::CWindowTestTree& tree, const char* templateName, const char* name, const char* waitFor,
                      const Attrs& params = {}, bool showErrors = false) {
    CAttrMap map;
    for (const auto& [key, value] : params)
      map.entry(CString(key.c_str())).setText(CString(value.c_str()));
    return errorLines(tree.sharedData()->openWindow(CString("ui.win.owner"), CString(templateName), CString(name), map,
                                                    CString(waitFor), showErrors));
  }

  plat::CClock::Source previousClock = nullptr;
};

TEST_F(CWindowOpenerTest, AViewsPopupToggleMakesAChildEveryLookupCanReach) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {}), Strings{});
  CObject* owner = tree.find("ui.win.owner");
  ASSERT_NE(owner, nullptr);
  for (const char* name : {"ui.win.owner.popup", "ui.win.owner.popup#1"}) {
    CAttrMap data;
    data.setFromString(CString("popup-tag"), CString("test:plain"));
    data.entry(CString("is-popup-toggle-always-create")).setBool(true);
    ASSERT_EQ(errorLines(owner->runEvent(CString("popup-toggle"), data)), Strings{});
    CObject* popup = tree.find(name);
    ASSERT_NE(popup, nullptr) << name;
    EXPECT_EQ(str(popup->getFullName()), name);
    EXPECT_EQ(popup->getAttrInt("a"), 0) << "made from the template";
  }
}

TEST_F(CWindowOpenerTest, ARequestWaitingForNothingIsMadeAtOnceWithoutATimer) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {}), Strings{});
  ASSERT_EQ(post(tree, "test:plain", "child", "", {{"a", "7"}}), Strings{});
  CObject* child = tree.find("ui.win.owner.child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->getAttrInt("a"), 7) << "the request's attributes";
  EXPECT_EQ(gLog, Strings{"owner popup-created is-local-popup=0 window= window-tag=test:plain"});
  EXPECT_EQ(opener(tree)->pendingCount(), 0);
  EXPECT_EQ(opener(tree)->getUpdateTimer(), nullptr);
  // The same for an object already gone.
  ASSERT_EQ(post(tree, "test:local", "local", "ui.gone"), Strings{});
  EXPECT_NE(tree.find("ui.win.owner.local"), nullptr);
  EXPECT_EQ(gLog.back(), "owner popup-created is-local-popup=1 window=ui.elsewhere window-tag=test:local");
  EXPECT_EQ(opener(tree)->getUpdateTimer(), nullptr);
}

TEST_F(CWindowOpenerTest, ARequestWaitsUntilItsObjectIsGone) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {{"wait-timeout", "5"}}), Strings{});
  CWindowOpener* o = opener(tree);
  ASSERT_EQ(post(tree, "test:plain", "child", "ui.blocker"), Strings{});
  EXPECT_EQ(tree.find("ui.win.owner.child"), nullptr);
  EXPECT_EQ(o->pendingCount(), 1);
  ASSERT_NE(o->getUpdateTimer(), nullptr);
  ASSERT_EQ(errorLines(o->onOpen()), Strings{});
  EXPECT_EQ(o->pendingCount(), 1) << "still there";
  tree.find("ui.blocker")->destroy();
  ASSERT_EQ(errorLines(o->onOpen()), Strings{});
  EXPECT_NE(tree.find("ui.win.owner.child"), nullptr);
  EXPECT_EQ(o->pendingCount(), 0);
  EXPECT_EQ(o->getUpdateTimer(), nullptr) << "the pass that emptied the list";
}

TEST_F(CWindowOpenerTest, ARequestWhoseObjectOutlastsTheTimeOutIsDropped) {
  struct Row {
    const char* name;
    const char* timeout; // null: no "wait-timeout"
    uint64_t later;      // nanoseconds on the clock before the pass
    bool kept;
  } const rows[] = {
      {"just inside 5 s", "5", 5 * kSecond - 10, true},
      {"after 5 s", "5", 5 * kSecond + 1, false},
      {"no time-out: in the posting's own pass", nullptr, 0, false},
      {"a time-out that is no number", "soon", 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::CWindowTestTree tree;
    Attrs attrs;
    if (r.timeout != nullptr)
      attrs.emplace_back("wait-timeout", r.timeout);
    ASSERT_EQ(load(tree, attrs), Strings{});
    ASSERT_EQ(post(tree, "test:plain", "child", "ui.blocker"), Strings{});
    gNanos += r.later;
    ASSERT_EQ(errorLines(opener(tree)->onOpen()), Strings{});
    EXPECT_EQ(opener(tree)->pendingCount(), r.kept ? 1 : 0);
    EXPECT_EQ(opener(tree)->getUpdateTimer() != nullptr, r.kept);
    EXPECT_EQ(tree.find("ui.win.owner.child"), nullptr) << "never made";
    EXPECT_EQ(gLog, Strings{});
  }
}

TEST_F(CWindowOpenerTest, PostingAgainForTheSameOwnerAndTemplateUpdatesTheRequest) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {{"wait-timeout", "5"}}), Strings{});
  CWindowOpener* o = opener(tree);
  ASSERT_EQ(post(tree, "test:plain", "first", "ui.blocker", {{"a", "1"}}), Strings{});
  const double firstPosting = o->getRequest(0)->postingTime;
  ASSERT_EQ(post(tree, "test:plain", "second", "ui.blocker", {{"a", "2"}}), Strings{});
  ASSERT_EQ(post(tree, "test:local", "other", "ui.blocker"), Strings{});
  ASSERT_EQ(o->pendingCount(), 2) << "another template is another request";
  EXPECT_EQ(str(o->getRequest(0)->name), "second");
  EXPECT_GT(o->getRequest(0)->postingTime, firstPosting);
  tree.find("ui.blocker")->destroy();
  ASSERT_EQ(errorLines(o->onOpen()), Strings{});
  EXPECT_EQ(tree.find("ui.win.owner.first"), nullptr);
  ASSERT_NE(tree.find("ui.win.owner.second"), nullptr);
  EXPECT_EQ(tree.find("ui.win.owner.second")->getAttrInt("a"), 2);
  EXPECT_EQ(gLog.size(), 2u) << "one window per request, in posting order";
  EXPECT_EQ(gLog[0].find("window-tag=test:plain") != std::string::npos, true);
}

TEST_F(CWindowOpenerTest, APopupWindowIsToldToTheOwnersWindowAndCountsAsLocal) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {}), Strings{});
  ASSERT_EQ(post(tree, "test:popup", "pop", ""), Strings{});
  EXPECT_EQ(gLog, (Strings{"renderer popup-changed opener=ui.win.owner popup=ui.win.owner.pop",
                           "owner popup-created is-local-popup=1 window= window-tag=test:popup"}));
  // The view names no window: the shared data has no popup.
  EXPECT_EQ(tree.sharedData()->getPopupWindow(), nullptr);
  EXPECT_EQ(str(tree.sharedData()->getPopupOpenerName()), "ui.win.owner");
}

TEST_F(CWindowOpenerTest, AnOwnerThatIsNoViewGetsNothing) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {}), Strings{});
  for (const char* owner : {"ui.blocker", "ui.gone", ""}) {
    SCOPED_TRACE(owner);
    ASSERT_EQ(errorLines(tree.sharedData()->openWindow(CString(owner), CString("test:plain"), CString("child"),
                                                       CAttrMap(), CString(), false)),
              Strings{});
    EXPECT_EQ(opener(tree)->pendingCount(), 0) << "done";
  }
  EXPECT_EQ(tree.find("ui.blocker.child"), nullptr);
  EXPECT_EQ(gLog, Strings{});
}

TEST_F(CWindowOpenerTest, AFailedCreationLeavesEveryRequestPending) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {{"wait-timeout", "5"}}), Strings{});
  CWindowOpener* o = opener(tree);
  ASSERT_EQ(post(tree, "test:plain", "waiting", "ui.blocker"), Strings{});
  const Strings err = post(tree, "test:none", "bad", "");
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err[0], "Run-time template 'test:none' does not exist.");
  EXPECT_THAT(err, testing::Contains(testing::HasSubstr("Sources/UI/CWindowOpener")));
  ASSERT_EQ(o->pendingCount(), 2);
  EXPECT_EQ(str(o->getRequest(0)->name), "waiting");
  EXPECT_EQ(str(o->getRequest(1)->name), "bad");
  EXPECT_EQ(tree.find("ui.win.owner.bad"), nullptr) << "nothing half made";
  // Shown to the user instead, the request is done.
  ASSERT_EQ(post(tree, "test:none", "bad", "", {}, true), Strings{});
  EXPECT_EQ(o->pendingCount(), 1);
  EXPECT_EQ(str(o->getRequest(0)->name), "waiting");
}

TEST_F(CWindowOpenerTest, AFailedPassKeepsOnlyTheRequestsItDidNotMake) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {{"wait-timeout", "5"}}), Strings{});
  CWindowOpener* o = opener(tree);
  ASSERT_EQ(post(tree, "test:plain", "first", "ui.blocker"), Strings{});
  ASSERT_EQ(post(tree, "test:none", "bad", "ui.blocker"), Strings{});
  tree.find("ui.blocker")->destroy();
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_FALSE(errorLines(o->onOpen()).empty()) << "pass " << pass;
    ASSERT_EQ(o->pendingCount(), 1) << "pass " << pass;
    EXPECT_EQ(str(o->getRequest(0)->name), "bad");
  }
  EXPECT_NE(tree.find("ui.win.owner.first"), nullptr);
  EXPECT_EQ(tree.find("ui.win.owner.first#1"), nullptr) << "made once";
  EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                          [](const std::string& l) { return l.find("popup-created") != std::string::npos; }),
            1);
}

TEST_F(CWindowOpenerTest, ARequestPostedDuringAPassWaitsForTheNextPass) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {}, {{"repost", "test:local"}}), Strings{});
  CWindowOpener* o = opener(tree);
  ASSERT_EQ(post(tree, "test:plain", "child", ""), Strings{});
  EXPECT_NE(tree.find("ui.win.owner.child"), nullptr);
  EXPECT_EQ(tree.find("ui.win.owner.again"), nullptr) << "not inside the pass that heard it";
  ASSERT_EQ(o->pendingCount(), 1) << "kept, not lost with the old list";
  EXPECT_NE(o->getUpdateTimer(), nullptr);
  ASSERT_EQ(errorLines(o->onOpen()), Strings{});
  EXPECT_NE(tree.find("ui.win.owner.again"), nullptr);
  EXPECT_EQ(o->pendingCount(), 0);
  EXPECT_EQ(o->getUpdateTimer(), nullptr);
}

TEST_F(CWindowOpenerTest, AWaitingRequestOpensWithinTheUpdateIntervalOfItsObjectsEnd) {
  // The old popup of the owner is still closing when the new one is asked.
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {{"wait-timeout", "5"}}), Strings{});
  ASSERT_EQ(post(tree, "test:plain", "child", "ui.blocker"), Strings{});
  ASSERT_NE(opener(tree)->getUpdateTimer(), nullptr);
  EXPECT_NE(tree.sharedData()->findTimerGroup(200), nullptr) << "0.2 s read as a number: 5 passes a second";
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  const auto step = [&](uint64_t ms) {
    loop.advance(ms);
    loop.runPending();
  };
  step(50);
  tree.find("ui.blocker")->destroy();
  step(149);
  EXPECT_EQ(tree.find("ui.win.owner.child"), nullptr);
  step(1);
  EXPECT_NE(tree.find("ui.win.owner.child"), nullptr) << "with no other posting";
  EXPECT_EQ(opener(tree)->getUpdateTimer(), nullptr);
  loop.runTurns();
  EXPECT_EQ(tree.sharedData()->findTimerGroup(200), nullptr);
}

TEST_F(CWindowOpenerTest, AnUpdateIntervalThatIsNoPositiveNumberMakesNoTimer) {
  for (const char* interval : {"0", "-1", "fast"}) {
    SCOPED_TRACE(interval);
    test::CWindowTestTree tree;
    ASSERT_EQ(load(tree, {{"wait-timeout", "5"}, {"update-interval", interval}}), Strings{});
    const Strings err = post(tree, "test:plain", "child", "ui.blocker");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], "Invalid update interval '" + std::string(interval) + "'.");
    EXPECT_EQ(opener(tree)->getUpdateTimer(), nullptr);
    EXPECT_EQ(opener(tree)->pendingCount(), 1) << "still waiting for a posting";
  }
}

} // namespace
} // namespace orv
