// The window shared data: registration and modal blocking, the main window,
// the popup and the pressed window, closing and opening through the closer
// and the opener, the key focus, the hint, the mouse-over chain and its
// events, cursor hiding and the clock.

#include "UI/CWindowSharedData.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/CStartTime.h"
#include "Platform/CClock.h"
#include "Platform/CHeadlessDisplay.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/RegisterRowsOnce.h"
#include "Support/CViewTestTree.h"
#include "UI/CKeyFocus.h"
#include "UI/CSectorMap.h"
#include "UI/CViewAreaGraph.h"
#include "UI/IWindowHitArea.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Attrs = test::CViewTestTree::Attrs;

// Every event a probe view hears, as "event view" (the view's short name).
std::vector<std::string> gHeard;
// Runs for each event a probe hears; its error is the handler's.
std::function<CError*(const std::string& event, const std::string& view)> gOnEvent;

class CProbeView : public CView {
public:
  static CObject* create() { return new CProbeView(); }
  CError* onMouseEnter() override { return heard("mouse-enter", CView::onMouseEnter()); }
  CError* onMouseExit() override { return heard("mouse-exit", CView::onMouseExit()); }
  CError* onMouseEnterTop() override { return heard("mouse-enter-top", nullptr); }
  CError* onMouseExitTop() override { return heard("mouse-exit-top", nullptr); }
  CError* onMouseTopExit() override { return heard("mouse-top-exit", nullptr); }
  CError* onBlur() override { return heard("blur", nullptr); }
  CError* onFocus(CAttrMap& data) override {
    return heard("focus is-tab=" + std::to_string(data.entry(CString("is-tab")).kind() == CAttrValue::kInt
                                                      ? getInt(data, "is-tab")
                                                      : -1),
                 nullptr);
  }

private:
  static int getInt(CAttrMap& data, const char* name) {
    int32_t v = -1;
    data.entry(CString(name)).getInt(v);
    return v;
  }
  CError* heard(const std::string& event, CError* base) {
    if (base != nullptr)
      return base;
    const std::string view = str(getShortName());
    gHeard.push_back(event + " " + view);
    return gOnEvent ? gOnEvent(event, view) : nullptr;
  }
};

// A window renderer as far as the shared data sees one: a frame on the
// screen and a sector map once "open".
class CFakeWindow : public CObject, public IWindowHitArea {
public:
  static CObject* create() { return new CFakeWindow(); }
  bool getScreenFrame(double& x, double& y, double& width, double& height) override {
    x = frame.x;
    y = frame.y;
    width = frame.width;
    height = frame.height;
    return map != nullptr;
  }
  CSectorMap* getHitSectorMap() override { return map; }
  CViewRect frame;
  CSectorMap* map = nullptr;
};

// Records the close queue it is given.
class CFakeCloser : public CObject, public IWindowCloser {
public:
  static CObject* create() { return new CFakeCloser(); }
  int32_t newQueue(const CString& performer) override {
    queue.push_back("performer " + str(performer));
    return 7;
  }
  void addQueueWindow(int32_t id, const CString& window) override {
    queue.push_back(std::to_string(id) + " " + str(window));
  }
  CError* requestClose(int32_t id) override {
    queue.push_back("request " + std::to_string(id));
    return nullptr;
  }
  std::vector<std::string> queue;
};

class CFakeOpener : public CObject, public IWindowOpener {
public:
  static CObject* create() { return new CFakeOpener(); }
  CError* waitOpen(const CString& owner, const CString& templateName, const CString& childName, const CAttrMap& params,
                   const CString& waitFor, bool showErrors) override {
    CString x;
    params.getText("window-x", x);
    calls.push_back(str(owner) + " " + str(templateName) + " " + str(childName) + " x=" + str(x) + " " +
                    str(waitFor) + (showErrors ? " errors" : ""));
    return nullptr;
  }
  std::vector<std::string> calls;
};

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowshared"));

class CWindowSharedDataTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:window-shared-data", &CWindowSharedData::create, &CWindowSharedData::registerEvents},
        // The tag, the place in the tree and a hit area make a window here.
        {"ui:window-renderer", &CFakeWindow::create, &CObject::registerEvents},
        {"test:probe-view", &CProbeView::create, &CView::registerEvents},
        {"test:window-closer", &CFakeCloser::create, &CObject::registerEvents},
        {"test:window-opener", &CFakeOpener::create, &CObject::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_TRUE(test::registerRowsOnce(rows));
    freshTree();
  }
  // The interface tree anew: "ui" with the shared data and the root view "ui.win".
  void freshTree() {
    tree.reset();
    tree = std::make_unique<test::CViewTestTree>();
    shared = tree->add<CWindowSharedData>(tree->ui, "ui:window-shared-data", "window-shared-data");
    ASSERT_NE(shared, nullptr);
  }
  void TearDown() override {
    tree.reset();
    gHeard.clear();
    gOnEvent = nullptr;
    plat::CHeadlessDisplay::instance().reset();
    test::CViewTestFixture::TearDown();
  }

  // A root view under parent (a root view itself when parent is a view)
  // with its window renderer, made as far as its constructor: the
  // registration is the test's.
  CObject* window(CObject* parent, const char* name, Attrs attrs = {}) {
    if (dynamic_cast<CView*>(parent) != nullptr)
      attrs.push_back({"is-root-view", "true"});
    CView* root = tree->add(parent, "ui:view", name, attrs);
    if (root == nullptr)
      return nullptr;
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(root->addChild(made, CString("ui:window-renderer"), CString("window-renderer"), false)),
              std::vector<std::string>{});
    // What the renderer's init does to its root view.
    if (made != nullptr)
      EXPECT_EQ(root->setAttrString(CString("window"), made->getFullName(), true), nullptr);
    return made;
  }
  CProbeView* probe(CObject* parent, const char* name, const Attrs& attrs = {}) {
    return tree->add<CProbeView>(parent, "test:probe-view", name, attrs);
  }
  std::vector<std::string> heard() {
    std::vector<std::string> out;
    out.swap(gHeard);
    return out;
  }
  std::vector<std::string> over(CView* view) {
    gHeard.clear();
    EXPECT_EQ(errorLines(shared->updateMouseOver(view)), std::vector<std::string>{});
    return heard();
  }
  std::vector<std::string> enroll(CObject* w) { return errorLines(shared->registerWindow(w)); }
  std::vector<std::string> leave(CObject* w) { return errorLines(shared->unregisterWindow(w)); }
  // "is-blocked" of each window's root view, by the root view's short name.
  std::map<std::string, int> blocked(const std::vector<CObject*>& list) const {
    std::map<std::string, int> out;
    for (CObject* w : list) {
      CView* root = CWindowSharedData::rootViewOf(w);
      out[str(root->getShortName())] = root->getAttrInt("is-blocked");
    }
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CString* name : shared->getWindowNames())
      out.push_back(str(*name));
    return out;
  }

  std::unique_ptr<test::CViewTestTree> tree;
  CWindowSharedData* shared = nullptr;
};

TEST_F(CWindowSharedDataTest, AModalWindowBlocksEveryWindowOutsideItsTree) {
  CObject* main = window(tree->ui, "main");
  CObject* a = window(tree->ui, "a", {{"is-modal-window", "true"}});
  CObject* popup = window(CWindowSharedData::rootViewOf(a), "popup");
  CObject* b = window(tree->ui, "b");
  ASSERT_TRUE(main && a && popup && b);
  for (CObject* w : {main, a, popup, b})
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
  EXPECT_EQ(names(), (std::vector<std::string>{"ui.main.window-renderer", "ui.a.window-renderer",
                                               "ui.a.popup.window-renderer", "ui.b.window-renderer"}));
  EXPECT_EQ(blocked({main, a, popup, b}), (std::map<std::string, int>{{"main", 1}, {"a", 0}, {"popup", 0}, {"b", 1}}));

  ASSERT_EQ(leave(popup), std::vector<std::string>{});
  ASSERT_EQ(leave(a), std::vector<std::string>{});
  EXPECT_EQ(blocked({main, b}), (std::map<std::string, int>{{"main", 0}, {"b", 0}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"ui.main.window-renderer", "ui.b.window-renderer"}));
  ASSERT_EQ(leave(a), std::vector<std::string>{}) << "a window no longer registered changes nothing";
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(CWindowSharedDataTest, OfTwoModalWindowsOnlyTheLaterOneIsUnblocked) {
  CObject* main = window(tree->ui, "main");
  CObject* first = window(tree->ui, "first", {{"is-modal-window", "true"}});
  CObject* second = window(tree->ui, "second", {{"is-modal-window", "true"}});
  ASSERT_TRUE(main && first && second);
  for (CObject* w : {main, first, second})
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
  EXPECT_EQ(blocked({main, first, second}),
            (std::map<std::string, int>{{"main", 1}, {"first", 1}, {"second", 0}}));
  ASSERT_EQ(leave(second), std::vector<std::string>{});
  EXPECT_EQ(blocked({main, first}), (std::map<std::string, int>{{"main", 1}, {"first", 0}}));
}

TEST_F(CWindowSharedDataTest, ARegisteredNameThatIsNoWindowFailsTheBlockingUpdate) {
  struct Case {
    const char* name;
    bool replaced; // by a view of the same name, else just gone
    const char* error;
  };
  const Case cases[] = {
      {"gone", false, "Unable to find object 'ui.gone.window-renderer' ('ui.gone.window-renderer') at ui.window-shared-data."},
      {"other", true, "Incompatible type of object 'ui.other.window-renderer' ('ui.other.window-renderer') at ui.window-shared-data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshTree();
    CObject* bad = window(tree->ui, c.name);
    CObject* next = window(tree->ui, "next", {{"is-modal-window", "true"}});
    ASSERT_TRUE(bad && next);
    ASSERT_EQ(enroll(bad), std::vector<std::string>{});
    CView* root = CWindowSharedData::rootViewOf(bad);
    bad->destroy();
    if (c.replaced)
      ASSERT_NE(tree->add(root, "ui:view", "window-renderer"), nullptr);
    const std::vector<std::string> lines = enroll(next);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.error);
    EXPECT_EQ(names().back(), "ui.next.window-renderer") << "the name stays registered";
    EXPECT_EQ(CWindowSharedData::rootViewOf(next)->getAttrInt("is-blocked"), 0) << "nothing was set";
  }
}

TEST_F(CWindowSharedDataTest, OnlyAWindowRendererRegisters) {
  for (CObject* notWindow : {static_cast<CObject*>(tree->window), static_cast<CObject*>(nullptr)}) {
    const std::vector<std::string> lines = enroll(notWindow);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Only a window renderer can register as a window.");
  }
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(leave(nullptr), std::vector<std::string>{});
}

TEST_F(CWindowSharedDataTest, MainPopupAndPressWindowsAreHeldByName) {
  CObject* main = window(tree->ui, "main");
  CObject* popup = window(tree->ui, "popup");
  CView* opener = tree->add(CWindowSharedData::rootViewOf(main), "ui:view", "menu");
  ASSERT_TRUE(main && popup && opener);
  ASSERT_EQ(enroll(main), std::vector<std::string>{});
  EXPECT_EQ(shared->getMainWindow(), nullptr);
  shared->setMainWindow(main);
  EXPECT_EQ(shared->getMainWindow(), main);

  shared->setPopup(opener, popup);
  EXPECT_EQ(shared->getPopupWindow(), popup);
  EXPECT_EQ(shared->getPopupRootView(), CWindowSharedData::rootViewOf(popup));
  EXPECT_EQ(str(shared->getPopupOpenerName()), "ui.main.menu");
  shared->setPressWindow(popup);
  EXPECT_EQ(shared->getPressWindow(), popup);

  // A window that goes away is no longer found.
  CWindowSharedData::rootViewOf(popup)->destroy();
  EXPECT_EQ(shared->getPopupWindow(), nullptr);
  EXPECT_EQ(shared->getPopupRootView(), nullptr);
  EXPECT_EQ(shared->getPressWindow(), nullptr);
  shared->setPopup(nullptr, nullptr);
  EXPECT_EQ(str(shared->getPopupOpenerName()), "");

  // The main window that unregisters is no longer the main window.
  ASSERT_EQ(leave(main), std::vector<std::string>{});
  EXPECT_EQ(shared->getMainWindow(), nullptr);
  EXPECT_NE(tree->root->findObject(CString("ui.main.window-renderer")), nullptr);
}

TEST_F(CWindowSharedDataTest, CloseWindowQueuesTheModalWindowsOfItsTreeFirstNewestFirst) {
  auto* closer = tree->add<CFakeCloser>(shared, "test:window-closer", "window-closer");
  CObject* main = window(tree->ui, "main");
  CObject* other = window(tree->ui, "other");
  CView* mainRoot = CWindowSharedData::rootViewOf(main);
  CObject* plain = window(mainRoot, "plain");
  CObject* modal = window(mainRoot, "modal", {{"is-modal-window", "true"}});
  ASSERT_TRUE(closer && main && other && plain && modal);
  for (CObject* w : {main, other, plain, modal})
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
  ASSERT_EQ(errorLines(shared->closeWindow(main)), std::vector<std::string>{});
  EXPECT_EQ(closer->queue, (std::vector<std::string>{"performer ui.main.window-renderer", "7 ui.main.modal",
                                                     "7 ui.main.plain", "7 ui.main", "request 7"}));
}

TEST_F(CWindowSharedDataTest, OpenWindowForwardsToTheOpener) {
  auto* opener = tree->add<CFakeOpener>(shared, "test:window-opener", "window-opener");
  ASSERT_NE(opener, nullptr);
  CAttrMap params;
  params.setFromString(CString("window-x"), CString("12"));
  ASSERT_EQ(errorLines(shared->openWindow(CString("ui.win"), CString("ui:settings"), CString("settings"), params,
                                          CString("ui.ready"), true)),
            std::vector<std::string>{});
  EXPECT_EQ(opener->calls, std::vector<std::string>{"ui.win ui:settings settings x=12 ui.ready errors"});
}

TEST_F(CWindowSharedDataTest, WithoutCloserOrOpenerClosingAndOpeningFailWithAMessage) {
  CObject* main = window(tree->ui, "main");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(enroll(main), std::vector<std::string>{});
  test::CLogCapture capture;
  std::vector<std::string> lines = errorLines(shared->closeWindow(main));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unable to find the window closer.");
  lines = errorLines(shared->openWindow(CString("ui.win"), CString("t"), CString("c"), CAttrMap(), CString(), false));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unable to find the window opener.");
  lines = errorLines(shared->closeWindow(shared));
  ASSERT_FALSE(lines.empty()) << "an object without a root view";
  EXPECT_EQ(lines[0], "Unable to find root view.");
}

TEST_F(CWindowSharedDataTest, FindWindowByUniqueNameTakesTheFirstRegisteredMatch) {
  CObject* first = window(tree->ui, "first", {{"unique-name", "prefs"}});
  CObject* second = window(tree->ui, "second", {{"unique-name", "prefs"}});
  CObject* gone = window(tree->ui, "gone", {{"unique-name", "gone"}});
  ASSERT_TRUE(first && second && gone);
  for (CObject* w : {gone, second, first})
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
  CWindowSharedData::rootViewOf(gone)->destroy();
  EXPECT_EQ(shared->findWindowByUniqueName(CString("prefs")), second);
  EXPECT_EQ(shared->findWindowByUniqueName(CString("gone")), nullptr);
  EXPECT_EQ(shared->findWindowByUniqueName(CString("pref")), nullptr) << "exact text only";
}

// A root view "ui.p" (a window) holding the panel P with the views A, B
// and the disabled D; every probe records what it hears.
class CMouseOverTest : public CWindowSharedDataTest {
protected:
  void SetUp() override {
    CWindowSharedDataTest::SetUp();
    w = window(tree->ui, "w");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
    panel = probe(CWindowSharedData::rootViewOf(w), "p");
    a = probe(panel, "a");
    b = probe(panel, "b");
    c = probe(panel, "c");
    d = probe(panel, "d", {{"is-disabled", "true"}});
    ASSERT_TRUE(panel && a && b && c && d);
    gHeard.clear();
  }
  CObject* w = nullptr;
  CProbeView* panel = nullptr;
  CProbeView* a = nullptr;
  CProbeView* b = nullptr;
  CProbeView* c = nullptr;
  CProbeView* d = nullptr;
};

TEST_F(CMouseOverTest, MovingBetweenSiblingsSendsTheEnterExitAndTopEvents) {
  EXPECT_EQ(over(a), (std::vector<std::string>{"mouse-enter a", "mouse-enter p", "mouse-top-exit p",
                                               "mouse-enter-top a"}));
  EXPECT_EQ(over(b), (std::vector<std::string>{"mouse-exit a", "mouse-enter b", "mouse-top-exit p",
                                               "mouse-exit-top a", "mouse-enter-top b"}));
  std::vector<std::string> chain;
  for (const CString* name : shared->getMouseOverChain())
    chain.push_back(str(*name));
  EXPECT_EQ(chain, (std::vector<std::string>{"ui.w.p.b", "ui.w.p", "ui.w"}));
  EXPECT_EQ(over(b), std::vector<std::string>{}) << "the innermost view unchanged";
  EXPECT_EQ(over(nullptr), (std::vector<std::string>{"mouse-exit b", "mouse-exit p", "mouse-exit-top b"}));
  EXPECT_TRUE(shared->getMouseOverChain().isEmpty());
  EXPECT_EQ(over(nullptr), std::vector<std::string>{});
}

TEST_F(CMouseOverTest, ADisabledViewBecomesInnermostWithoutEntering) {
  over(b);
  EXPECT_EQ(over(d), (std::vector<std::string>{"mouse-exit b", "mouse-top-exit p", "mouse-exit-top b",
                                               "mouse-enter-top d"}));
  EXPECT_EQ(over(a), (std::vector<std::string>{"mouse-exit d", "mouse-enter a", "mouse-top-exit p",
                                               "mouse-exit-top d", "mouse-enter-top a"}))
      << "it leaves like any other";
}

TEST_F(CMouseOverTest, AnUpdateAskedForByAHandlerRunsAfterwardsWithTheLatestViewOnly) {
  gOnEvent = [this](const std::string& event, const std::string& view) -> CError* {
    if (event == "mouse-enter" && view == "b") {
      EXPECT_EQ(shared->updateMouseOver(a), nullptr);
      EXPECT_EQ(shared->updateMouseOver(c), nullptr);
    }
    return nullptr;
  };
  EXPECT_EQ(over(b), (std::vector<std::string>{"mouse-enter b", "mouse-enter p", "mouse-top-exit p",
                                               "mouse-enter-top b", "mouse-exit b", "mouse-enter c",
                                               "mouse-top-exit p", "mouse-exit-top b", "mouse-enter-top c"}));
  EXPECT_EQ(str(*shared->getMouseOverChain()[0]), "ui.w.p.c");
}

TEST_F(CMouseOverTest, AHandlerErrorEndsTheUpdateWithTheNewChainInPlace) {
  gOnEvent = [](const std::string& event, const std::string& view) -> CError* {
    return event == "mouse-enter" && view == "b" ? ORV_ERROR(nullptr, CString(), "refused") : nullptr;
  };
  const std::vector<std::string> lines = errorLines(shared->updateMouseOver(b));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "refused");
  EXPECT_EQ(heard(), std::vector<std::string>{"mouse-enter b"}) << "the events after it are not sent";
  EXPECT_EQ(str(*shared->getMouseOverChain()[0]), "ui.w.p.b");
  gOnEvent = nullptr;
  EXPECT_EQ(over(a), (std::vector<std::string>{"mouse-exit b", "mouse-enter a", "mouse-top-exit p",
                                               "mouse-exit-top b", "mouse-enter-top a"}))
      << "the next update runs as usual";
}

TEST_F(CMouseOverTest, ABlockingUpdateClearsTheMouseOverAndTheHint) {
  ASSERT_EQ(panel->setAttrString(CString("hint"), CString("P"), true), nullptr);
  over(a);
  ASSERT_EQ(errorLines(shared->setHintSource(a, nullptr)), std::vector<std::string>{});
  CView* root = CWindowSharedData::rootViewOf(w);
  EXPECT_EQ(str(root->getAttrString("title")), "P");
  CObject* modal = window(tree->ui, "modal", {{"is-modal-window", "true"}});
  ASSERT_NE(modal, nullptr);
  gHeard.clear();
  ASSERT_EQ(enroll(modal), std::vector<std::string>{});
  EXPECT_EQ(heard(), (std::vector<std::string>{"mouse-exit a", "mouse-exit p", "mouse-exit-top a"}));
  EXPECT_TRUE(shared->getMouseOverChain().isEmpty());
  EXPECT_EQ(str(root->getAttrString("title")), "") << "the hint's window shows no hint";
}

TEST_F(CMouseOverTest, AHandlerThatDestroysAViewOfTheChainIsSafe) {
  over(a);
  gOnEvent = [this](const std::string& event, const std::string& view) -> CError* {
    if (event == "mouse-exit" && view == "a")
      panel->destroy();
    return nullptr;
  };
  EXPECT_EQ(errorLines(shared->updateMouseOver(nullptr)), std::vector<std::string>{});
  EXPECT_EQ(heard(), std::vector<std::string>{"mouse-exit a"}) << "the destroyed views hear nothing more";
}

TEST_F(CWindowSharedDataTest, CursorHidesNestAndTheDisplayHidesOnce) {
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.reset();
  CHIDInfo& input = shared->getHIDInfo();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(shared->showCursor(false));
  EXPECT_TRUE(display.isCursorHidden());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(display.isCursorHidden()) << i;
    EXPECT_TRUE(shared->showCursor(true));
  }
  EXPECT_FALSE(display.isCursorHidden());
  EXPECT_EQ(display.cursorHides(), 1);
  EXPECT_EQ(display.cursorShows(), 1);

  {
    test::CLogCapture capture;
    EXPECT_FALSE(shared->showCursor(true));
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"ERROR: Number of cursor hide/show calls mismatch // ui.window-shared-data"});
  }
  EXPECT_EQ(input.cursorHideCount, -1);
  EXPECT_TRUE(shared->showCursor(false));
  EXPECT_EQ(input.cursorHideCount, 0);
  EXPECT_EQ(display.cursorHides(), 1) << "the hide that rebalances does not hide";

  shared->showCursor(false);
  shared->showCursor(false);
  {
    test::CLogCapture capture;
    shared->showCursorForced();
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Cursor is hidden in showCursorForced() // ui.window-shared-data"});
  }
  EXPECT_EQ(input.cursorHideCount, 0);
  EXPECT_FALSE(input.cursorHidden);
  EXPECT_EQ(display.cursorShows(), 2);
  test::CLogCapture capture;
  shared->showCursorForced();
  EXPECT_TRUE(capture.lines().empty()) << "nothing hidden, nothing to do";
  EXPECT_EQ(display.cursorShows(), 2);
}

// Two windows: F1, F2 focusable, N not, X focusable but disabled.
class CKeyFocusTest : public CWindowSharedDataTest {
protected:
  void SetUp() override {
    CWindowSharedDataTest::SetUp();
    w = window(tree->ui, "w");
    v = window(tree->ui, "v");
    ASSERT_TRUE(w && v);
    for (CObject* one : {w, v})
      ASSERT_EQ(enroll(one), std::vector<std::string>{});
    CView* root = CWindowSharedData::rootViewOf(w);
    f1 = probe(root, "f1", {{"is-focusable", "true"}});
    f2 = probe(CWindowSharedData::rootViewOf(v), "f2", {{"is-focusable", "true"}});
    n = probe(root, "n");
    x = probe(root, "x", {{"is-focusable", "true"}, {"is-disabled", "true"}});
    ASSERT_TRUE(f1 && f2 && n && x);
  }
  void TearDown() override {
    CKeyFocus::instance().releaseWindow(CKeyFocus::instance().getWindow());
    CWindowSharedDataTest::TearDown();
  }
  std::vector<std::string> focus(CView* view, bool isTab = false) {
    gHeard.clear();
    EXPECT_EQ(errorLines(shared->setKeyFocus(view, isTab)), std::vector<std::string>{});
    return heard();
  }
  CObject* w = nullptr;
  CObject* v = nullptr;
  CProbeView* f1 = nullptr;
  CProbeView* f2 = nullptr;
  CProbeView* n = nullptr;
  CProbeView* x = nullptr;
};

TEST_F(CKeyFocusTest, FocusMovesWithBlurAndFocusAndTheHolderFollows) {
  CKeyFocus& holder = CKeyFocus::instance();
  EXPECT_EQ(focus(f1), std::vector<std::string>{"focus is-tab=0 f1"});
  EXPECT_EQ(holder.getWindow(), w);
  EXPECT_EQ(str(shared->getKeyFocusWindowName()), "ui.w.window-renderer");
  EXPECT_EQ(focus(f1), std::vector<std::string>{}) << "the focused view again";
  EXPECT_EQ(focus(f2, true), (std::vector<std::string>{"blur f1", "focus is-tab=1 f2"}));
  EXPECT_EQ(holder.getWindow(), v);
  EXPECT_EQ(shared->getKeyFocusView(), f2);

  EXPECT_EQ(focus(n), std::vector<std::string>{"blur f2"}) << "a view that cannot take the focus clears it";
  EXPECT_EQ(shared->getKeyFocusView(), nullptr);
  EXPECT_EQ(holder.getWindow(), nullptr);
  EXPECT_EQ(focus(x), std::vector<std::string>{}) << "a disabled view cannot take it";
  EXPECT_EQ(shared->getKeyFocusView(), nullptr);
}

TEST_F(CKeyFocusTest, AViewMadeInPlaceOfTheDestroyedFocusedOneTakesTheFocus) {
  // As an edit box's text view, made again under the same full name.
  CView* root = CWindowSharedData::rootViewOf(w);
  CProbeView* field = probe(root, "field", {{"is-focusable", "true"}});
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(focus(field), std::vector<std::string>{"focus is-tab=0 field"});
  field->destroy();
  CProbeView* again = probe(root, "field", {{"is-focusable", "true"}});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(shared->getKeyFocusView(), nullptr) << "the new view never took the focus, so keys do not reach it";
  EXPECT_EQ(focus(again), std::vector<std::string>{"focus is-tab=0 field"}) << "no blur for the view that went away";
  EXPECT_EQ(shared->getKeyFocusView(), again);
  EXPECT_EQ(focus(again), std::vector<std::string>{}) << "the focused view again";
}

TEST_F(CKeyFocusTest, TheOldViewHearsNoBlurWhenDisabledOrItsWindowUnregistered) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"disabled", [this] { ASSERT_EQ(f1->setAttrString(CString("is-disabled"), CString("true"), true), nullptr); }},
      {"unregistered", [this] { ASSERT_EQ(leave(w), std::vector<std::string>{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(focus(f1), std::vector<std::string>{"focus is-tab=0 f1"});
    c.change();
    EXPECT_EQ(focus(f2), std::vector<std::string>{"focus is-tab=0 f2"});
    EXPECT_EQ(focus(nullptr), std::vector<std::string>{"blur f2"});
    ASSERT_EQ(f1->setAttrString(CString("is-disabled"), CString("false"), true), nullptr);
    if (shared->getWindowNames().indexOf(w->getFullName()) < 0)
      ASSERT_EQ(enroll(w), std::vector<std::string>{});
  }
}

TEST_F(CKeyFocusTest, AWindowThatLeavesReleasesTheHolderHelperWindowsToo) {
  CObject* helper = window(tree->ui, "helper", {{"is-helper-window", "true"}});
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(enroll(helper), std::vector<std::string>{});
  CProbeView* field = probe(CWindowSharedData::rootViewOf(helper), "field", {{"is-focusable", "true"}});
  ASSERT_NE(field, nullptr);
  for (CObject* one : {w, helper}) {
    ASSERT_EQ(focus(one == w ? static_cast<CView*>(f1) : field).size(), 1u);
    ASSERT_EQ(CKeyFocus::instance().getWindow(), one);
    ASSERT_EQ(leave(one), std::vector<std::string>{}) << "as the window's detach does";
    EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr) << str(one->getFullName());
  }
}

TEST_F(CKeyFocusTest, TwoInterfacesShareTheHolder) {
  // A second interface with its own shared data and window.
  test::CViewTestTree second;
  auto* otherShared = second.add<CWindowSharedData>(second.ui, "ui:window-shared-data", "window-shared-data");
  ASSERT_NE(otherShared, nullptr);
  CObject* otherWindow = nullptr;
  ASSERT_EQ(second.window->addChild(otherWindow, CString("ui:window-renderer"), CString("window-renderer"), false),
            nullptr);
  ASSERT_EQ(second.window->setAttrString(CString("window"), otherWindow->getFullName(), true), nullptr);
  ASSERT_EQ(errorLines(otherShared->registerWindow(otherWindow)), std::vector<std::string>{});
  CView* otherField = second.add<CProbeView>(second.window, "test:probe-view", "field", {{"is-focusable", "true"}});
  ASSERT_NE(otherField, nullptr);

  focus(f1);
  EXPECT_EQ(CKeyFocus::instance().getWindow(), w) << "the first interface's window";
  ASSERT_EQ(errorLines(otherShared->setKeyFocus(otherField, false)), std::vector<std::string>{});
  EXPECT_EQ(CKeyFocus::instance().getWindow(), otherWindow);
  ASSERT_EQ(errorLines(otherShared->unregisterWindow(otherWindow)), std::vector<std::string>{});
  EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr);
}

// The window "ui.h" with the status object "status", the panel P (hint
// "Panel hint"), A inside it without a hint and N beside it.
TEST_F(CWindowSharedDataTest, TheHintShowsTheNearestHintInTheStatusObject) {
  struct Case {
    const char* statusPath;
    bool statusChild;
    const char* view;
    const char* title; // on the status object; null: the error
  };
  const Case cases[] = {
      {"status", true, "a", "Panel hint"},
      {"status", true, "p", "Panel hint"},
      {"status", true, "n", ""},
      {"", false, "a", "Panel hint"},
      {"missing", false, "a", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statusPath) + " " + c.view);
    freshTree();
    CObject* h = window(tree->ui, "h", {{"window-status-path", c.statusPath}});
    ASSERT_NE(h, nullptr);
    CView* root = CWindowSharedData::rootViewOf(h);
    CObject* status = c.statusChild ? tree->addObject(root, "core:object", "status") : root;
    CView* p = tree->add(root, "ui:view", "p", {{"hint", "Panel hint"}});
    tree->add(p, "ui:view", "a");
    tree->add(root, "ui:view", "n");
    ASSERT_TRUE(status && p);
    ASSERT_EQ(status->setAttrString(CString("title"), CString("old"), true), nullptr);
    CView* view = dynamic_cast<CView*>(tree->root->findObject(CString(c.view[0] == 'a' ? "ui.h.p.a" : c.view[0] == 'p' ? "ui.h.p" : "ui.h.n")));
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> lines = errorLines(shared->setHintSource(view, nullptr));
    if (c.title == nullptr) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "Unable to find window status object.");
      continue;
    }
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(str(status->getAttrString("title")), c.title);
  }
}

TEST_F(CWindowSharedDataTest, TheHintSourceChangesOnlyWithTheView) {
  CObject* h = window(tree->ui, "h");
  ASSERT_NE(h, nullptr);
  CView* root = CWindowSharedData::rootViewOf(h);
  CView* a = tree->add(root, "ui:view", "a", {{"hint", "A"}});
  CView* b = tree->add(root, "ui:view", "b", {{"hint", "B"}});
  ASSERT_TRUE(a && b);
  ASSERT_EQ(errorLines(shared->setHintSource(a, nullptr)), std::vector<std::string>{});
  EXPECT_EQ(str(root->getAttrString("title")), "A");
  ASSERT_EQ(root->setAttrString(CString("title"), CString("typed"), true), nullptr);
  ASSERT_EQ(errorLines(shared->setHintSource(a, nullptr)), std::vector<std::string>{});
  EXPECT_EQ(str(root->getAttrString("title")), "typed") << "the same view sets nothing";
  ASSERT_EQ(errorLines(shared->setHintSource(nullptr, nullptr)), std::vector<std::string>{});
  EXPECT_EQ(str(root->getAttrString("title")), "") << "no view: the last window's status is cleared";
  ASSERT_EQ(errorLines(shared->setHintSource(b, nullptr)), std::vector<std::string>{});
  EXPECT_EQ(str(root->getAttrString("title")), "B");
}

// The window "ui.win" (100 x 80 pixels) at (200, 100) on the screen with a
// button at (10, 10, 30, 20), and a popup "ui.pop" (30 x 20, one item) at
// (230, 120) over its right half.
TEST_F(CWindowSharedDataTest, ViewAtMouseFindsTheViewInThePopupOrTheWindow) {
  CObject* made = nullptr;
  ASSERT_EQ(tree->window->addChild(made, CString("ui:window-renderer"), CString("window-renderer"), false), nullptr);
  auto* main = static_cast<CFakeWindow*>(made);
  CView* button = tree->add(tree->window, "ui:view", "button");
  ASSERT_NE(button, nullptr);
  tree->place(button, {10, 10, 30, 20});
  CSectorMap mainMap;
  mainMap.setup(tree->window, 100, 80, 1.0);
  main->frame = {200, 100, 100, 80};
  main->map = &mainMap;

  CView* popRoot = tree->add(tree->ui, "ui:view", "pop");
  ASSERT_NE(popRoot, nullptr);
  ASSERT_EQ(popRoot->addChild(made, CString("ui:window-renderer"), CString("window-renderer"), false), nullptr);
  auto* popup = static_cast<CFakeWindow*>(made);
  CView* item = tree->add(popRoot, "ui:view", "item");
  ASSERT_NE(item, nullptr);
  for (CView* v : {popRoot, item}) {
    v->getArea().setRect(CViewRect{0, 0, 30, 20});
    popRoot->getAreaGraph()->queueChanged(&v->getArea());
  }
  ASSERT_EQ(errorLines(popRoot->updateLayout()), std::vector<std::string>{});
  CSectorMap popMap;
  popMap.setup(popRoot, 30, 20, 1.0);
  popup->frame = {230, 120, 30, 20};
  popup->map = &popMap;

  struct Case {
    const char* name;
    double x, y;
    bool withPopup, blocked;
    double borderLeft;
    CView* expected;
  };
  const Case cases[] = {
      {"on the button", 215, 115, false, false, 0, button},
      {"on the window", 290, 170, false, false, 0, tree->window},
      {"the window's left edge", 200, 150, false, false, 0, nullptr},
      {"outside", 300, 150, false, false, 0, nullptr},
      {"within the inner border", 204, 150, false, false, 5, nullptr},
      {"past the inner border", 206, 150, false, false, 5, tree->window},
      {"in the popup", 235, 125, true, false, 0, item},
      {"on the popup's left edge", 230, 125, true, false, 0, nullptr},
      {"on the popup's right edge", 260, 125, true, false, 0, tree->window},
      {"blocked window", 215, 115, false, true, 0, nullptr},
      {"popup over a blocked window", 235, 125, true, true, 0, item},
      {"blocked window beside the popup", 215, 115, true, true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shared->setPopup(nullptr, c.withPopup ? popup : nullptr);
    ASSERT_EQ(main->setAttrInt(CString("is-blocked"), c.blocked ? 1 : 0, true), nullptr);
    tree->window->getArea().innerBorder.left = c.borderLeft;
    shared->getHIDInfo().x = c.x;
    shared->getHIDInfo().y = c.y;
    EXPECT_EQ(shared->viewAtMouse(main, false, false), c.expected);
  }
  EXPECT_EQ(shared->viewAtMouse(nullptr, false, false), nullptr);
  shared->setPopup(nullptr, nullptr);
  shared->getHIDInfo().x = 215;
  shared->getHIDInfo().y = 115;
  main->map = nullptr;
  EXPECT_EQ(shared->viewAtMouse(main, false, false), nullptr) << "a window that is not open";
  mainMap.destroy();
  popMap.destroy();
}

uint64_t gNow = 0;

TEST_F(CWindowSharedDataTest, TheClockMovesOnlyAtUpdateTime) {
  const plat::CClock::Source previous = plat::CClock::setSource([] { return gNow; });
  gNow = CStartTime::nanos() + 2'500'000'000ull;
  EXPECT_DOUBLE_EQ(CWindowSharedData::now(), 2.5);
  const double before = shared->getTime();
  gNow += 1'000'000'000ull;
  EXPECT_EQ(shared->getTime(), before) << "read once per render step";
  shared->updateTime();
  EXPECT_DOUBLE_EQ(shared->getTime(), 3.5);
  plat::CClock::setSource(previous);
}

} // namespace
} // namespace orv
