// The window seam a renderer gives a root view that has none: the sector calls
// of its views reach the sector map it owns, window events reach the
// renderer its root names, nothing is queued for redraw while the window is
// closed, and the cursor, the clock, the pointer and popups are the shared
// data's.

#include "UI/CWindowSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CreatorTable.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CSectorMap.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CHIDInfo.h"
#include "UI/CHIDInfoUpdateHandler.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IWindowOpener.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowsink"));

using Strings = std::vector<std::string>;

class CWindowSinkTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
  }
};

// A window opener that records what it was asked to open: owner, template,
// child name, then "opener", "window-x" and "window-y".
class CRecordingOpener : public CObject, public IWindowOpener {
public:
  static CObject* create() { return new CRecordingOpener(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }
  CError* waitOpen(const CString& owner, const CString& templateName, const CString& childName,
                   const CAttrMap& params, const CString&, bool) override {
    std::string line = test::str(owner) + " " + test::str(templateName) + " " + test::str(childName);
    for (const char* name : {"opener", "window-x", "window-y"}) {
      CString text;
      const_cast<CAttrMap&>(params).getText(name, text);
      line += std::string(" ") + name + "=" + test::str(text);
    }
    calls.push_back(line);
    return nullptr;
  }
  Strings calls;
};

TEST_F(CWindowSinkTest, ViewsReachTheSectorMapItOwns) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string knob = b.child("ui:view", "knob", b.element({{"placement", "full"}}));
  // Loaded without a width, the window stays closed.
  ASSERT_EQ(tree.load({tree.window("win", {{"width", "0"}, {"height", "458"}}, {}, nullptr, {knob})}), Strings{});
  CView* root = tree.view("ui.win");
  auto* sink = dynamic_cast<CWindowSink*>(root->getSink());
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->getRenderer(), static_cast<CObject*>(tree.renderer("ui.win")));
  EXPECT_EQ(sink->getSharedData(), tree.sharedData());
  CSectorMap* map = sink->getSectorMap();
  EXPECT_EQ(map->sectorWidth, CView::kSectorWidth) << "made afresh by the renderer's init";
  EXPECT_EQ(map->columns, 0) << "no grid while the window is closed";

  ASSERT_EQ(root->setAttrString(CString("width"), CString("756"), true), nullptr);
  root->getAreaGraph()->queueMeasure(&root->getArea());
  ASSERT_EQ(root->updateLayout(), nullptr);
  EXPECT_FALSE(tree.renderer("ui.win")->isWindowOpen()) << "bounds updates never open a window";
  EXPECT_GT(map->columns, 0) << "set up for the new bounds";
  map->setup(root, 756, 458, 1.0);
  CView* view = tree.view("ui.win.knob");
  EXPECT_EQ(map->viewAt(false, false, 300, 200), view);
  // A move and a removal arrive through the seam.
  view->getArea().setRect(CViewRect{0, 0, 100, 100});
  view->getArea().placement = CViewArea::EPlacement::None;
  root->getAreaGraph()->queueChanged(&view->getArea());
  ASSERT_EQ(root->updateLayout(), nullptr);
  EXPECT_EQ(map->viewAt(false, false, 300, 200), root);
  EXPECT_EQ(map->viewAt(false, false, 50, 50), view);
  view->destroy();
  EXPECT_EQ(map->viewAt(false, false, 50, 50), root);
}

TEST_F(CWindowSinkTest, NothingIsQueuedForRedrawWhileTheWindowIsClosed) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string knob = b.child("ui:view", "knob", b.element({{"placement", "full"}}));
  ASSERT_EQ(tree.load({tree.window("win", {{"width", "0"}}, {}, nullptr, {knob})}), Strings{});
  CView* root = tree.view("ui.win");
  ASSERT_EQ(root->setAttrString(CString("width"), CString("100"), true), nullptr);
  root->getAreaGraph()->queueMeasure(&root->getArea());
  ASSERT_EQ(root->updateLayout(), nullptr);
  ASSERT_GT(tree.view("ui.win.knob")->getArea().getRect().width, 0.0);
  CArray<CViewArea*> queued;
  root->getAreaGraph()->takeRedrawList(queued);
  EXPECT_FALSE(root->getSink()->isWindowReady());
  tree.view("ui.win.knob")->invalidate();
  tree.view("ui.win.knob")->invalidateRect(1, 1, 5, 5);
  root->getAreaGraph()->takeRedrawList(queued);
  EXPECT_EQ(queued.count(), 0);

  // The same view in a recording sink's window is queued.
  test::CViewTestTree recorded;
  CView* view = recorded.add(recorded.window, "ui:view", "knob", {{"placement", "full"}});
  ASSERT_EQ(recorded.window->updateLayout(), nullptr);
  recorded.window->getAreaGraph()->takeRedrawList(queued);
  view->invalidate();
  recorded.window->getAreaGraph()->takeRedrawList(queued);
  EXPECT_EQ(queued.count(), 1);
}

TEST_F(CWindowSinkTest, WindowEventsGoToTheRenderer) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string knob = b.child("ui:view", "knob", b.element({}));
  ASSERT_EQ(tree.load({tree.window("win", {}, {}, nullptr, {knob}),
                       b.child("ui:view", "bare", b.element({}, {b.child("ui:view", "knob", b.element({}))}))}),
            Strings{});
  // A view's "minimize-window" runs its window's: the own window minimises.
  EXPECT_EQ(test::errorLines(tree.find("ui.win.knob")->runEvent(CString("minimize-window"))), Strings{});
  auto* native = dynamic_cast<plat::CNativeWindowHeadless*>(tree.renderer("ui.win")->getNativeWindow());
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->minimises(), 1);
  // A root view without a renderer has no seam and nowhere to send it.
  EXPECT_EQ(tree.view("ui.bare")->getSink(), nullptr);
  EXPECT_EQ(test::errorLines(tree.find("ui.bare.knob")->runEvent(CString("minimize-window"))), Strings{});
}

TEST_F(CWindowSinkTest, CursorClockPointerAndPopupsGoToTheSharedData) {
  static const CreatorTable rows[] = {
      {"test:window-opener", &CRecordingOpener::create, &CRecordingOpener::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_EQ(CObject::registerCreators(rows), nullptr);
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string button = b.child("ui:view", "button", b.element({}));
  // 0 units wide: the window is not open.
  ASSERT_EQ(tree.load({tree.window("win", {{"width", "0"}}, {}, nullptr, {button})},
                      {b.child("test:window-opener", "window-opener", b.element({}))}),
            Strings{});
  IViewWindowSink* sink = tree.view("ui.win")->getSink();
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  test::CLogCapture capture;
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(sink->showCursor(false));
  EXPECT_EQ(display.cursorHides(), 1);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(sink->showCursor(true));
  EXPECT_EQ(display.cursorShows(), 1);
  EXPECT_TRUE(sink->showCursor(true)) << "logged once, by the shared data";
  EXPECT_EQ(capture.lines(),
            Strings{"ERROR: Number of cursor hide/show calls mismatch // ui.window-shared-data"});
  EXPECT_EQ(display.cursorShows(), 1);

  EXPECT_EQ(sink->getClock(), tree.sharedData()->getTime());
  display.setPointer(40, 30);
  double x = 0, y = 0;
  EXPECT_FALSE(sink->getPointer(x, y)) << "the window is not open";
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, -1.0);

  // A view's popup goes to the window opener, placed from the window's
  // origin.
  CAttrMap toggle;
  toggle.setFromString(CString("popup-tag"), CString("ui:popup-list"));
  ASSERT_EQ(test::errorLines(tree.find("ui.win.button")->runEvent(CString("popup-toggle"), toggle)), Strings{});
  auto* opener = dynamic_cast<CRecordingOpener*>(tree.find("ui.window-shared-data.window-opener"));
  ASSERT_NE(opener, nullptr);
  EXPECT_EQ(opener->calls, Strings{"ui.win.button ui:popup-list popup opener=ui.win.button window-x=0.0000 window-y=0.0000"});
}

// Counts the program moves it hears of.
class CCountingHandler : public CHIDInfoUpdateHandler {
public:
  void updateHIDInfo() override { ++told; }
  int told = 0;
};

TEST_F(CWindowSinkTest, PointerHandlersJoinTheInputStateOfTheSharedData) {
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("win", {}, {}, nullptr, {})}, {}), Strings{});
  IViewWindowSink* sink = tree.view("ui.win")->getSink();
  CHIDInfo& input = tree.sharedData()->getHIDInfo();
  CCountingHandler tracker;
  sink->addPointerHandler(&tracker);
  sink->addPointerHandler(&tracker);
  ASSERT_EQ(input.updateHandlers.count(), 1) << "listed once";
  input.notifyUpdateHandlers();
  EXPECT_EQ(tracker.told, 1);
  sink->removePointerHandler(&tracker);
  EXPECT_EQ(input.updateHandlers.count(), 0);
  input.notifyUpdateHandlers();
  EXPECT_EQ(tracker.told, 1);
}

} // namespace
} // namespace orv
