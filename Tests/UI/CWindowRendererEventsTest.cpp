// The window renderer's events about the window as a whole, on headless
// native windows: the popup's activation and the watch on its opener's
// window, closing (the close queue asked, the close itself, the native
// window's end), the popup's changes, the application's close, the key
// focus and its guard, drops, minimising, the cursor wrap at the edges of
// the visible frame and the changes of scale.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAppDataLocal.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CreatorTable.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CKeyFocus.h"
#include "UI/CUpdateTimer.h"
#include "UI/CView.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"
#include "UI/IWindowCloser.h"

namespace orv {
namespace {

const auto* const gStores =
    ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowrendererevents"));

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;
using Attrs = test::CWindowTestTree::Attrs;

// What the test's objects heard, in order.
Strings gLog;

std::string line(const std::string& who, const char* event, CAttrMap& data) {
  std::string out = who + " " + event;
  for (auto& entry : data) {
    CString text;
    entry.value.getText(text);
    out += ' ' + str(entry.key) + "=" + str(text);
  }
  return out;
}

// A view that logs some of its events under its short name; the event its
// "fail-event" names answers an error.
class CLoggingView : public CView {
public:
  static constexpr const char* kEvents[] = {"popup-closed", "drop-files", "focus", "blur"};
  static CObject* create() { return new CLoggingView(); }
  // Logged, then confirmed at once.
  CError* closeWindow(CAttrMap& data) override {
    gLog.push_back(str(getShortName()) + " pre-close-window");
    return CView::closeWindow(data);
  }
  static void registerEvents(CClassInfo* info) {
    CView::registerEvents(info);
    add(info, std::make_index_sequence<std::size(kEvents)>{});
  }

private:
  template <size_t I>
  static CError* record(CObject* object, CAttrMap& data) {
    gLog.push_back(line(str(object->getShortName()), kEvents[I], data));
    if (object->getAttrString("fail-event") == CString(kEvents[I]))
      return ORV_ERROR(nullptr, object->getFullName(), "@orvstr_Test_fail Refused.");
    return nullptr;
  }
  template <size_t... I>
  static void add(CClassInfo* info, std::index_sequence<I...>) {
    (info->events.addData(kEvents[I], &record<I>), ...);
  }
};

// The renderer, with its pointer warps logged instead of made.
class CLoggingRenderer : public CWindowRenderer {
public:
  static CObject* create() { return new CLoggingRenderer(); }
  CError* onMoveMouseCursor(CAttrMap& data) override {
    double x = -1, y = -1;
    data.findValue("x")->getReal(x);
    data.findValue("y")->getReal(y);
    char text[64];
    std::snprintf(text, sizeof text, " at %g, %g", x, y);
    CAttrMap flags;
    for (auto& entry : data)
      if (str(entry.key) != "x" && str(entry.key) != "y")
        flags.entry(entry.key) = entry.value;
    gLog.push_back(line("renderer", "move-mouse-cursor", flags) + text);
    return nullptr;
  }
};

// Logs the close queues it is asked for.
class CLoggingCloser : public CObject, public IWindowCloser {
public:
  static CObject* create() { return new CLoggingCloser(); }
  int32_t newQueue(const CString& performer) override {
    gLog.push_back("closer queue for " + str(performer));
    return 1;
  }
  void addQueueWindow(int32_t, const CString& window) override { gLog.push_back("closer asks " + str(window)); }
  CError* requestClose(int32_t) override {
    gLog.push_back("closer requests");
    return nullptr;
  }
};

class CFakeHost final : public IHostWindow {
public:
  uint64_t getHostWindowId() const noexcept override { return 0x5001; }
  bool requestHostResize(int32_t, int32_t) override { return true; }
};

plat::CNativeWindowHeadless* headless(const CWindowRenderer* w) {
  return w != nullptr ? dynamic_cast<plat::CNativeWindowHeadless*>(w->getNativeWindow()) : nullptr;
}

class CWindowRendererEventsTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:window-renderer", &CLoggingRenderer::create, &CWindowRenderer::registerEvents},
        {"test:logging-view", &CLoggingView::create, &CLoggingView::registerEvents},
        {"test:window-closer", &CLoggingCloser::create, &CObject::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    gLog.clear();
  }
  void TearDown() override {
    gLog.clear();
    test::CViewTestFixture::TearDown();
  }

  // The tree's shared data gets the logging closer.
public:
  static Strings load(test::CWindowTestTree& tree, const std::vector<std::string>& nodes) {
    return tree.load(nodes, {tree.b.child("test:window-closer", "window-closer", tree.b.element({}))});
  }
protected:
  static CError* run(CObject* object, const char* event, const Attrs& data = {}) {
    CAttrMap map;
    for (const auto& [key, value] : data)
      map.entry(CString(key.c_str())).setText(CString(value.c_str()));
    return object->runEvent(CString(event), map);
  }
  // Lines of the log that begin with the prefix.
  static Strings logged(const std::string& prefix) {
    Strings out;
    for (const std::string& l : gLog)
      if (l.compare(0, prefix.size(), prefix) == 0)
        out.push_back(l);
    return out;
  }
};

// A window "ui.main" (300 x 200 at (50, 60)) with the opener view "ui.main.opener",
// the popup "ui.pop" it opened, a window "ui.pop.inner" opened from inside
// the popup and an unrelated window "ui.other".
struct CPopupTree {
  explicit CPopupTree(CWindowRendererEventsTest& test, const char* mainX = "50", const char* mainY = "60")
      : timers(tree.timers({"deactivate-timer"})) {
    auto& b = tree.b;
    const std::string opener = b.child("test:logging-view", "opener", b.element({}));
    const std::string inner = tree.window("inner", {{"is-root-view", "true"}, {"window-x", "500"}});
    errors = test.load(tree, {tree.window("main",
                                          {{"width", "300"}, {"height", "200"}, {"window-x", mainX}, {"window-y", mainY}},
                                          {}, nullptr, {opener}),
                              tree.window("pop",
                                          {{"is-popup-window", "true"}, {"opener", "ui.main.opener"},
                                           {"window-x", "60"}, {"window-y", "100"}},
                                          {}, &timers, {inner}),
                              tree.window("other", {{"window-x", "700"}})});
    main = tree.renderer("ui.main");
    pop = tree.renderer("ui.pop");
    inner_ = tree.renderer("ui.pop.inner");
    other = tree.renderer("ui.other");
    // The popup may have opened ahead of the window it watches.
    if (pop != nullptr)
      CError::release(pop->runEvent(CString("popup-position-timer")));
  }
  test::CWindowTestTree tree;
  std::vector<std::string> timers;
  Strings errors;
  CWindowRenderer* main = nullptr;
  CWindowRenderer* pop = nullptr;
  CWindowRenderer* inner_ = nullptr;
  CWindowRenderer* other = nullptr;
};

// ---------------------------------------------------------------- popup activation

TEST_F(CWindowRendererEventsTest, APopupThatLosesTheActivationClosesAtTheNextDeactivateTick) {
  struct Row {
    const char* name;
    const char* deactivated; // the window that gets "deactivate-window"
    const char* activated;   // then "activate-window"; null for none
    bool closes;
  } const rows[] = {
      {"deactivated, nothing after", "ui.pop", nullptr, true},
      {"a window inside the popup activated", "ui.pop", "ui.pop.inner", false},
      {"the popup itself activated", "ui.pop", "ui.pop", false},
      {"an unrelated window activated", "ui.pop", "ui.other", true},
      {"a window that is not the popup deactivated", "ui.main", nullptr, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    gLog.clear();
    CPopupTree t(*this);
    ASSERT_EQ(t.errors, Strings{});
    ASSERT_EQ(t.tree.sharedData()->getPopupWindow(), t.pop);
    ASSERT_EQ(errorLines(run(t.tree.renderer(r.deactivated), "deactivate-window")), Strings{});
    if (r.activated != nullptr)
      ASSERT_EQ(errorLines(run(t.tree.renderer(r.activated), "activate-window")), Strings{});
    EXPECT_THAT(logged("closer"), testing::IsEmpty()) << "nothing before the tick";
    ASSERT_EQ(errorLines(run(t.pop, "deactivate-timer")), Strings{});
    if (r.closes)
      EXPECT_EQ(logged("closer"), (Strings{"closer queue for ui.pop.window-renderer", "closer asks ui.pop.inner",
                                           "closer asks ui.pop", "closer requests"}));
    else
      EXPECT_THAT(logged("closer"), testing::IsEmpty());
  }
}

TEST_F(CWindowRendererEventsTest, TheHostsTopLevelLosingTheFocusDeactivatesThePopup) {
  // The editor's window in the host's; what the host's top-level does comes
  // through its native window.
  struct Row {
    const char* name;
    std::vector<bool> changes; // active or not, in order
    bool closes;
  } const rows[] = {
      {"focus lost", {false}, true},
      {"lost and regained before the tick", {false, true}, false},
      {"regained only", {true}, false},
  };
  CFakeHost host;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    gLog.clear();
    test::CWindowTestTree tree;
    const std::vector<std::string> timers = tree.timers({"deactivate-timer"});
    ASSERT_EQ(tree.root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
    ASSERT_EQ(load(tree, {tree.window("main", {}, {{"is-main-window", "true"}}),
                          tree.window("pop", {{"is-popup-window", "true"}}, {}, &timers)}),
              Strings{});
    CWindowRenderer* pop = tree.renderer("ui.pop");
    ASSERT_EQ(tree.sharedData()->getPopupWindow(), pop);
    for (const bool active : r.changes)
      headless(tree.renderer("ui.main"))->injectHostActivation(active);
    EXPECT_THAT(logged("closer"), testing::IsEmpty());
    ASSERT_EQ(errorLines(run(pop, "deactivate-timer")), Strings{});
    EXPECT_EQ(logged("closer queue"), r.closes ? Strings{"closer queue for ui.pop.window-renderer"} : Strings{});
    // Without a popup nothing is told.
    tree.sharedData()->setPopup(nullptr, nullptr);
    headless(tree.renderer("ui.main"))->injectHostActivation(false);
  }
}

TEST_F(CWindowRendererEventsTest, AMoveOfTheOpenersWindowClosesThePopupAtTheNextPositionTick) {
  CPopupTree t(*this);
  ASSERT_EQ(t.errors, Strings{});
  EXPECT_EQ(t.pop->getOpenerPos().x, 50.0);
  EXPECT_EQ(t.pop->getOpenerPos().y, 60.0);
  ASSERT_EQ(errorLines(run(t.pop, "popup-position-timer")), Strings{});
  EXPECT_THAT(logged("closer"), testing::IsEmpty()) << "not moved";
  headless(t.main)->setActualPosition(50, 61);
  EXPECT_THAT(logged("closer"), testing::IsEmpty()) << "only a tick looks";
  ASSERT_EQ(errorLines(run(t.pop, "popup-position-timer")), Strings{});
  EXPECT_EQ(logged("closer queue"), Strings{"closer queue for ui.pop.window-renderer"});
  // Windows that are neither popups nor helpers watch nothing.
  gLog.clear();
  ASSERT_EQ(errorLines(run(t.other, "popup-position-timer")), Strings{});
  EXPECT_EQ(gLog, Strings{});
}

TEST_F(CWindowRendererEventsTest, AFailedReadOfTheOpenersPositionKeepsThePopupOpen) {
  CPopupTree t(*this);
  ASSERT_EQ(t.errors, Strings{});
  headless(t.main)->failPositionReads(true);
  ASSERT_EQ(errorLines(run(t.pop, "popup-position-timer")), Strings{});
  EXPECT_THAT(logged("closer"), testing::IsEmpty()) << "not read is not moved";
  EXPECT_EQ(t.pop->getOpenerPos().x, 50.0);
  EXPECT_EQ(t.pop->getOpenerPos().y, 60.0);
  // Read again, a move still closes.
  headless(t.main)->failPositionReads(false);
  headless(t.main)->setActualPosition(51, 60);
  ASSERT_EQ(errorLines(run(t.pop, "popup-position-timer")), Strings{});
  EXPECT_EQ(logged("closer queue"), Strings{"closer queue for ui.pop.window-renderer"});
}

TEST_F(CWindowRendererEventsTest, AnOpenerWindowAtTheOriginHasItsFirstMoveRecorded) {
  CPopupTree t(*this, "0", "0");
  ASSERT_EQ(t.errors, Strings{});
  EXPECT_EQ(t.pop->getOpenerPos().x, 0.0);
  headless(t.main)->setActualPosition(20, 30);
  ASSERT_EQ(errorLines(run(t.pop, "popup-position-timer")), Strings{});
  EXPECT_THAT(logged("closer"), testing::IsEmpty()) << "(0, 0) reads as none recorded";
  EXPECT_EQ(t.pop->getOpenerPos().x, 20.0);
  headless(t.main)->setActualPosition(21, 30);
  ASSERT_EQ(errorLines(run(t.pop, "popup-position-timer")), Strings{});
  EXPECT_EQ(logged("closer queue"), Strings{"closer queue for ui.pop.window-renderer"});
}

TEST_F(CWindowRendererEventsTest, AHelperWindowTakesTheKeyFocusFromItsOpenersWindowBeforeItCloses) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string field = b.child("test:logging-view", "field", b.element({}));
  const std::string helper = tree.window("helper", {{"is-root-view", "true"}, {"is-helper-window", "true"}});
  const std::string opener = b.child("ui:view", "opener", b.element({}, {helper}));
  ASSERT_EQ(load(tree, {tree.window("main", {{"window-x", "10"}, {"window-y", "10"}}, {{"is-main-window", "true"}},
                                    nullptr, {field, opener})}),
            Strings{});
  CView* focused = tree.view("ui.main.field");
  focused->isFocusable = true;
  ASSERT_EQ(tree.sharedData()->setKeyFocus(focused, false), nullptr);
  CWindowRenderer* w = tree.renderer("ui.main.opener.helper");
  ASSERT_NE(w->getNativeWindow(), nullptr);
  ASSERT_EQ(errorLines(run(w, "popup-position-timer")), Strings{});
  gLog.clear();
  headless(tree.renderer("ui.main"))->setActualPosition(11, 10);
  ASSERT_EQ(errorLines(run(w, "popup-position-timer")), Strings{});
  EXPECT_EQ(gLog, (Strings{"field blur", "closer queue for ui.main.opener.helper.window-renderer",
                           "closer asks ui.main.opener.helper", "closer requests"}));
}

// ---------------------------------------------------------------- closing

TEST_F(CWindowRendererEventsTest, TheCloseSequenceAsksEveryWindowOfTheTreeThenDestroysTheNativeWindowAtOnce) {
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "the pointer moved in the window" : "the pointer never moved");
    gLog.clear();
    test::CWindowTestTree tree;
    auto& b = tree.b;
    // Root views that log "pre-close-window" and confirm; "a" opened before
    // the modal "m", "b" after it.
    const auto window = [&](const std::string& name, Attrs attrs, const std::vector<std::string>& children) {
      attrs.insert(attrs.end(), {{"width", "100"}, {"height", "80"}, {"window-alignment", "bottom"}});
      std::vector<std::string> nodes{b.child("ui:window-renderer", "window-renderer",
                                             b.element({{"timer-tag", "ui:update-timer"}, {"fps", "40"}}, tree.timers()))};
      nodes.insert(nodes.end(), children.begin(), children.end());
      return b.child("test:logging-view", name, b.element(attrs, nodes));
    };
    const std::vector<std::string> inner{window("a", {{"is-root-view", "true"}}, {}),
                                         window("m", {{"is-root-view", "true"}, {"is-modal-window", "true"}}, {}),
                                         window("b", {{"is-root-view", "true"}}, {})};
    ASSERT_EQ(tree.load({window("main", {{"is-window-position-stored", "true"}, {"window-position-id", "close"},
                                         {"window-x", "40"}, {"window-y", "30"}},
                                inner)},
                        {b.child("ui:window-closer", "window-closer", b.element({}))}),
              Strings{});
    CWindowRenderer* main = tree.renderer("ui.main");
    const CString key = main->getWindowPositionKey();
    ASSERT_EQ(CAppDataLocal::instance().saveString(key, CString(), nullptr), nullptr);
    if (moved)
      main->markPointerMoved();
    plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
    ASSERT_EQ(display.windows().size(), 4u);
    const uint64_t mainId = main->getNativeWindow()->nativeId();
    ASSERT_EQ(errorLines(run(main, "close-window")), Strings{});
    EXPECT_EQ(gLog, (Strings{"m pre-close-window", "b pre-close-window", "a pre-close-window",
                             "main pre-close-window"}))
        << "modal first, then the newest first";
    EXPECT_EQ(display.window(mainId), nullptr) << "the native window went at once";
    EXPECT_NE(tree.find("ui.main.window-renderer"), nullptr) << "the renderer stays until the bridge runs";
    plat::CMainLoop::instance().runPending();
    EXPECT_EQ(tree.find("ui.main"), nullptr);
    EXPECT_EQ(display.windows().size(), 0u) << "the windows inside went with the tree";
    EXPECT_EQ(str(CAppDataLocal::instance().loadString(key, CString())), moved ? "40 30" : "");
    ASSERT_EQ(CAppDataLocal::instance().saveString(key, CString(), nullptr), nullptr);
  }
}

TEST_F(CWindowRendererEventsTest, ThePopupsCloseHidesItTellsItsOpenerAndReleasesItsRootView) {
  CPopupTree t(*this);
  ASSERT_EQ(t.errors, Strings{});
  plat::CNativeWindowHeadless* native = headless(t.pop);
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(native->isMapped());
  CWindowSharedData* shared = t.tree.sharedData();
  shared->getHIDInfo().cursorHideCount = 1;
  shared->getHIDInfo().cursorHidden = true;
  ASSERT_EQ(errorLines(run(t.pop, "perform-close-window")), Strings{});
  EXPECT_EQ(gLog, Strings{"opener popup-closed"});
  EXPECT_EQ(shared->getPopupWindow(), nullptr);
  EXPECT_EQ(shared->getPopupOpenerName(), CString());
  EXPECT_FALSE(t.pop->isWindowOpen());
  EXPECT_EQ(t.pop->getNativeWindow(), nullptr);
  EXPECT_EQ(plat::CHeadlessDisplay::instance().cursorShows(), 1) << "a hidden cursor shows again";
  EXPECT_EQ(t.pop->getRenderTimer(), nullptr);
  EXPECT_EQ(t.pop->getDeactivateTimer(), nullptr);
  EXPECT_FALSE(t.pop->isListening(CString("ui.pop.window-renderer.render-timer"), CString("tick")));
  EXPECT_NE(t.tree.find("ui.pop"), nullptr) << "released through the bridge, later";
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(t.tree.find("ui.pop"), nullptr);
  EXPECT_NE(t.tree.find("ui.main"), nullptr);
}

TEST_F(CWindowRendererEventsTest, AFailingPopupClosedStillClearsThePopupAndClosesItsNativeWindow) {
  CPopupTree t(*this);
  ASSERT_EQ(t.errors, Strings{});
  ASSERT_EQ(t.tree.view("ui.main.opener")->setAttrString(CString("fail-event"), CString("popup-closed"), false),
            nullptr);
  const Strings err = errorLines(run(t.pop, "perform-close-window"));
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err[0], "Refused.");
  CWindowSharedData* shared = t.tree.sharedData();
  EXPECT_EQ(shared->getPopupWindow(), nullptr) << "the hidden window takes no more hits";
  EXPECT_EQ(t.pop->getNativeWindow(), nullptr);
  // The main window under the popup's frame is hit again.
  shared->getHIDInfo().x = 100;
  shared->getHIDInfo().y = 120;
  EXPECT_EQ(shared->viewAtMouse(t.main, false, false), t.tree.view("ui.main"));
  plat::CMainLoop::instance().runPending();
  EXPECT_NE(t.tree.find("ui.pop"), nullptr) << "the root view stays";
}

TEST_F(CWindowRendererEventsTest, CloseNativeWindow) {
  CPopupTree t(*this);
  ASSERT_EQ(t.errors, Strings{});
  CWindowSharedData* shared = t.tree.sharedData();
  const plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "open" : "closed: nothing, not even the cursor");
    shared->getHIDInfo().cursorHideCount = 1;
    shared->getHIDInfo().cursorHidden = true;
    t.other->closeNativeWindow(true);
    EXPECT_FALSE(t.other->isWindowOpen());
    EXPECT_EQ(display.cursorShows(), 1);
  }
  // Timers kept: they stay heard.
  CKeyFocus::instance().setWindow(t.main);
  t.main->closeNativeWindow(false);
  EXPECT_EQ(t.main->getNativeWindow(), nullptr);
  EXPECT_NE(t.main->getRenderTimer(), nullptr);
  EXPECT_TRUE(t.main->isListening(CString("ui.main.window-renderer.render-timer"), CString("tick")));
  EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr);
}

TEST_F(CWindowRendererEventsTest, CloseWindowAsksTheWindowAndTheWindowsOfItsTree) {
  CPopupTree t(*this);
  ASSERT_EQ(t.errors, Strings{});
  ASSERT_EQ(errorLines(run(t.main, "close-window")), Strings{});
  EXPECT_EQ(gLog, (Strings{"closer queue for ui.main.window-renderer", "closer asks ui.main", "closer requests"}));
  // "popup-close" closes the popup; without a popup nothing.
  gLog.clear();
  ASSERT_EQ(errorLines(run(t.other, "popup-close")), Strings{});
  EXPECT_EQ(logged("closer queue"), Strings{"closer queue for ui.pop.window-renderer"});
  t.tree.sharedData()->setPopup(nullptr, nullptr);
  gLog.clear();
  ASSERT_EQ(errorLines(run(t.other, "popup-close")), Strings{});
  EXPECT_EQ(gLog, Strings{});
}

TEST_F(CWindowRendererEventsTest, PopupChangedNamesThePopupByItsRootViewsWindow) {
  struct Row {
    const char* name;
    const char* opener;
    const char* popup;
    bool popupSet;
    const char* openerName;
  } const rows[] = {
      {"both", "ui.main.opener", "ui.pop", true, "ui.main.opener"},
      {"an empty popup", "ui.main.opener", "", false, "ui.main.opener"},
      {"a popup without a window", "ui.main.opener", "ui.main.opener", false, "ui.main.opener"},
      {"names of nothing", "ui.gone", "ui.gone", false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CPopupTree t(*this);
    ASSERT_EQ(t.errors, Strings{});
    CWindowSharedData* shared = t.tree.sharedData();
    shared->setPopup(nullptr, nullptr);
    ASSERT_EQ(errorLines(run(t.other, "popup-changed", {{"opener", r.opener}, {"popup", r.popup}})), Strings{});
    EXPECT_EQ(shared->getPopupWindow(), r.popupSet ? t.pop : nullptr);
    EXPECT_EQ(str(shared->getPopupOpenerName()), r.openerName);
  }
}

TEST_F(CWindowRendererEventsTest, CloseAppAndMinimiseDoNothingToTheEmbeddedEditor) {
  CFakeHost host;
  for (const bool embedded : {true, false}) {
    SCOPED_TRACE(embedded ? "embedded" : "stand-alone");
    gLog.clear();
    test::CWindowTestTree tree;
    if (embedded)
      ASSERT_EQ(tree.root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
    ASSERT_EQ(load(tree, {tree.window("main", {}, {{"is-main-window", "true"}}), tree.window("other")}), Strings{});
    CWindowRenderer* main = tree.renderer("ui.main");
    ASSERT_EQ(main->isEmbedded(), embedded);
    ASSERT_EQ(errorLines(run(tree.renderer("ui.other"), "close-app")), Strings{});
    ASSERT_EQ(errorLines(run(main, "minimize-window")), Strings{});
    EXPECT_EQ(headless(main)->minimises(), embedded ? 0 : 1) << "only own windows minimise";
    if (embedded)
      EXPECT_EQ(gLog, Strings{});
    else
      EXPECT_EQ(logged("closer queue"), Strings{"closer queue for ui.main.window-renderer"});
  }
}

// ---------------------------------------------------------------- key focus

TEST_F(CWindowRendererEventsTest, TheKeyFocusChangesByNameAndIsLostOnlyAfterTheGuardTime) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  ASSERT_EQ(load(tree, {tree.window("main", {}, {{"is-main-window", "true"}}, nullptr,
                                    {b.child("test:logging-view", "field", b.element({})),
                                     b.child("test:logging-view", "other", b.element({}))})}),
            Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  CWindowSharedData* shared = tree.sharedData();
  tree.view("ui.main.field")->isFocusable = true;
  ASSERT_EQ(errorLines(run(main, "change-key-focus", {{"key-focus-view", "ui.main.field"}, {"is-tab", "1"}})),
            Strings{});
  EXPECT_EQ(gLog, Strings{"field focus is-tab=1"});
  EXPECT_EQ(shared->getKeyFocusView(), tree.view("ui.main.field"));
  // The guard time ahead keeps it, behind lets it go.
  shared->updateTime();
  main->focusLossGuardTime = shared->getTime() + 10.0;
  ASSERT_EQ(errorLines(run(main, "focus-lost")), Strings{});
  EXPECT_EQ(shared->getKeyFocusView(), tree.view("ui.main.field"));
  main->focusLossGuardTime = shared->getTime() - 1.0;
  ASSERT_EQ(errorLines(run(main, "focus-lost")), Strings{});
  EXPECT_EQ(shared->getKeyFocusView(), nullptr);
  EXPECT_EQ(gLog.back(), "field blur");
  // A name of nothing, or of a view that takes no focus: none.
  for (const char* name : {"", "ui.gone", "ui.main.other"}) {
    ASSERT_EQ(shared->setKeyFocus(tree.view("ui.main.field"), false), nullptr);
    ASSERT_EQ(errorLines(run(main, "change-key-focus", {{"key-focus-view", name}})), Strings{}) << name;
    EXPECT_EQ(shared->getKeyFocusView(), nullptr) << name;
  }
}

TEST_F(CWindowRendererEventsTest, TheDisplayFocusStaysWhileTheKeyFocusMovesInAWindowAndComesBackOnTheFocusedView) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  ASSERT_EQ(load(tree, {tree.window("main", {}, {{"is-main-window", "true"}}, nullptr,
                                    {b.child("test:logging-view", "field", b.element({})),
                                     b.child("test:logging-view", "other", b.element({}))})}),
            Strings{});
  CWindowSharedData* shared = tree.sharedData();
  plat::CNativeWindowHeadless* native = headless(tree.renderer("ui.main"));
  ASSERT_NE(native, nullptr);
  CView* field = tree.view("ui.main.field");
  CView* other = tree.view("ui.main.other");
  field->isFocusable = other->isFocusable = true;
  ASSERT_EQ(errorLines(shared->setKeyFocus(field, false)), Strings{});
  EXPECT_TRUE(native->hasFocus());
  const int32_t takes = native->focusTakes();
  const int32_t releases = native->focusReleases();
  ASSERT_EQ(errorLines(shared->setKeyFocus(other, false)), Strings{});
  EXPECT_TRUE(native->hasFocus());
  EXPECT_EQ(native->focusReleases(), releases) << "not given to the host and back";
  EXPECT_EQ(native->focusTakes(), takes) << "held already";
  // The host took the display's focus; the focused view pressed again
  // takes it back.
  native->releaseFocus();
  ASSERT_FALSE(native->hasFocus());
  ASSERT_EQ(errorLines(shared->setKeyFocus(other, false)), Strings{});
  EXPECT_TRUE(native->hasFocus());
  EXPECT_EQ(native->focusTakes(), takes + 1);
  EXPECT_EQ(shared->getKeyFocusView(), other);
  // A view of the window that takes no focus gives the display's back.
  other->isFocusable = false;
  ASSERT_EQ(errorLines(shared->setKeyFocus(field, false)), Strings{});
  field->isFocusable = false;
  ASSERT_EQ(errorLines(shared->setKeyFocus(other, false)), Strings{});
  EXPECT_FALSE(native->hasFocus());
  EXPECT_EQ(shared->getKeyFocusView(), nullptr);
}

// ---------------------------------------------------------------- drops

TEST_F(CWindowRendererEventsTest, DroppedFilesGoToTheNearestViewThatTakesThem) {
  // A window at (0, 0) of 100 x 80: "box" (10, 10, 40, 40) inside "panel"
  // (0, 0, 60, 60).
  struct Row {
    const char* name;
    const char* panelDrops;
    const char* boxDrops;
    const char* fails;
    Strings log;
  } const rows[] = {
      {"the view under the mouse", "", "true", "", {"box drop-files 0=/a.tec 1=/b.tec count=2 x=20 y=30"}},
      {"its parent", "true", "", "", {"panel drop-files 0=/a.tec 1=/b.tec count=2 x=20 y=30"}},
      {"none of them", "", "", "", {}},
      {"the view's error stays with it", "", "true", "drop-files", {"box drop-files 0=/a.tec 1=/b.tec count=2 x=20 y=30"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    gLog.clear();
    test::CWindowTestTree tree;
    auto& b = tree.b;
    const std::string box =
        b.child("test:logging-view", "box", b.element({{"is-drop-files-enabled", r.boxDrops}, {"fail-event", r.fails}}));
    const std::string panel =
        b.child("test:logging-view", "panel", b.element({{"is-drop-files-enabled", r.panelDrops}}, {box}));
    ASSERT_EQ(load(tree, {tree.window("win", {}, {}, nullptr, {panel})}), Strings{});
    CView* root = tree.view("ui.win");
    for (const auto& [path, rect] : {std::pair{"ui.win.panel", CViewRect{0, 0, 60, 60}},
                                     std::pair{"ui.win.panel.box", CViewRect{10, 10, 40, 40}}}) {
      CView* v = tree.view(path);
      v->getArea().setRect(rect);
      v->getArea().placement = CViewArea::EPlacement::None;
      root->getAreaGraph()->queueChanged(&v->getArea());
    }
    ASSERT_EQ(root->updateLayout(), nullptr);
    CWindowRenderer* w = tree.renderer("ui.win");
    ASSERT_EQ(errorLines(run(w, "drop-files", {{"count", "2"}, {"x", "20"}, {"y", "30"}, {"0", "/a.tec"}, {"1", "/b.tec"}})),
              Strings{});
    EXPECT_EQ(gLog, r.log);
    EXPECT_EQ(tree.sharedData()->getHIDInfo().x, 20.0) << "the mouse position read";
  }
}

// ---------------------------------------------------------------- cursor wrap

TEST_F(CWindowRendererEventsTest, ACursorNearAnEdgeOfTheVisibleFrameWrapsToTheOtherSide) {
  struct Row {
    double x, y;
    const char* move; // null: no event
  } const rows[] = {
      {1400, 500, "100, 500"}, {50, 500, "1350, 500"}, {700, 880, "700, 145"},
      {700, 60, "700, 795"},   {700, 500, nullptr},     {1400, 880, "100, 145"},
      {2000, 500, nullptr}, // under no screen
  };
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {tree.window("win")}), Strings{});
  plat::CHeadlessDisplay::instance().setScreens(
      {plat::CDisplay::CScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, true}});
  CWindowRenderer* w = tree.renderer("ui.win");
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.x) + ", " + std::to_string(r.y));
    gLog.clear();
    tree.sharedData()->getHIDInfo().x = r.x;
    tree.sharedData()->getHIDInfo().y = r.y;
    ASSERT_EQ(errorLines(run(w, "wrap-around-mouse-cursor")), Strings{});
    if (r.move == nullptr)
      EXPECT_EQ(gLog, Strings{});
    else
      EXPECT_EQ(gLog, Strings{"renderer move-mouse-cursor is-skip-update=1 is-wrap-around=1 at " + std::string(r.move)});
  }
}

// ---------------------------------------------------------------- scale

TEST_F(CWindowRendererEventsTest, UpdateWindowScaleSavesThePositionThenRecomputesTheScale) {
  struct Row {
    const char* name;
    const char* mode; // null: no "mode"
    bool fails;
  } const rows[] = {{"3", "3", true}, {"none", nullptr, true}, {"text", "two", true}, {"0", "0", true}};
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {tree.window("main", {{"is-window-position-stored", "true"}, {"window-position-id", "m"}},
                                    {{"is-main-window", "true"}}),
                        tree.window("pop", {{"window-x", "120"}, {"window-y", "90"},
                                            {"is-window-position-stored", "true"}, {"window-position-id", "p"}})}),
            Strings{});
  CWindowRenderer* w = tree.renderer("ui.pop");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Attrs data;
    if (r.mode != nullptr)
      data.emplace_back("mode", r.mode);
    const Strings err = errorLines(run(w, "update-window-scale", data));
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], "Invalid mode.");
  }
  const CString key = w->getWindowPositionKey();
  ASSERT_EQ(CAppDataLocal::instance().saveString(key, CString(), nullptr), nullptr);
  w->markPointerMoved();
  ASSERT_EQ(errorLines(run(w, "update-window-scale", {{"mode", "1"}})), Strings{});
  EXPECT_EQ(str(CAppDataLocal::instance().loadString(key, CString())), "120 90");
  // The visual scale changes between the two.
  ASSERT_EQ(tree.root->setAttrString(CString("VisualScale"), CString("2"), false), nullptr);
  ASSERT_EQ(errorLines(run(w, "update-window-scale", {{"mode", "2"}})), Strings{});
  EXPECT_EQ(w->getRootView()->getArea().getScale().total, 2.0);
  EXPECT_EQ(w->getRootView()->getArea().getRect().width, 200.0);
  EXPECT_EQ(tree.renderer("ui.main")->getRootView()->getArea().getScale().total, 1.0) << "each window for itself";
  ASSERT_EQ(CAppDataLocal::instance().saveString(key, CString(), nullptr), nullptr);
}

TEST_F(CWindowRendererEventsTest, ANewBackingFactorRecomputesTheScaleAndAsksForTheLayer) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {tree.window("main", {}, {{"is-main-window", "true"}})}), Strings{});
  CWindowRenderer* main = tree.renderer("ui.main");
  ASSERT_EQ(main->getRootView()->getArea().getScale().pixelRatio, 1.0);
  // The display tells every window; the content runs "update-pixel-size".
  plat::CHeadlessDisplay::instance().changeBackingFactor(2.0);
  EXPECT_EQ(main->getRootView()->getArea().getScale().pixelRatio, 2.0);
  EXPECT_EQ(main->getRootView()->getArea().getRect().width, 200.0);
  EXPECT_TRUE(main->isLayerBackingRequested());
}

TEST_F(CWindowRendererEventsTest, RetinaModeOnAnotherWindowRecomputesOnlyThatWindowAndFollowsTheMainWindow) {
  test::CWindowTestTree tree;
  ASSERT_EQ(load(tree, {tree.window("main", {}, {{"is-main-window", "true"}}), tree.window("a"), tree.window("b")}),
            Strings{});
  CWindowRenderer* a = tree.renderer("ui.a");
  ASSERT_EQ(errorLines(a->setAttrInt(CString("is-retina-mode"), 1, true)), Strings{});
  EXPECT_EQ(a->getRootView()->getArea().getScale().pixelRatio, 1.0) << "the main window decides";
  EXPECT_EQ(tree.renderer("ui.main")->getAttrInt("is-retina-mode"), 0);
  EXPECT_EQ(tree.renderer("ui.b")->getAttrInt("is-retina-mode"), 0);
  ASSERT_EQ(errorLines(tree.renderer("ui.main")->setAttrInt(CString("is-retina-mode"), 1, true)), Strings{});
  EXPECT_EQ(a->getRootView()->getArea().getScale().pixelRatio, 2.0);
  EXPECT_EQ(tree.renderer("ui.b")->getRootView()->getArea().getScale().pixelRatio, 2.0);
}

} // namespace
} // namespace orv
