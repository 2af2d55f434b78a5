// The window seam a renderer gives a root view that has none: the sector calls
// of its views reach the sector map it owns, window events reach the
// renderer its root names, nothing is queued for redraw while the window is
// closed, the cursor is hidden and shown once for nested calls, and the
// pointer and popups need an open window.

#include "UI/CWindowSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Platform/CHeadlessDisplay.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "UI/CSectorMap.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowsink"));

using Strings = std::vector<std::string>;

class CWindowSinkTest : public test::CViewTestFixture {};

TEST_F(CWindowSinkTest, ViewsReachTheSectorMapItOwns) {
  test::CWindowTestTree tree;
  auto& b = tree.b;
  const std::string knob = b.child("ui:view", "knob", b.element({{"placement", "full"}}));
  ASSERT_EQ(tree.load({tree.window("win", {{"width", "756"}, {"height", "458"}}, {}, nullptr, {knob})}), Strings{});
  CView* root = tree.view("ui.win");
  auto* sink = dynamic_cast<CWindowSink*>(root->getSink());
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->getRenderer(), static_cast<CObject*>(tree.renderer("ui.win")));
  EXPECT_EQ(sink->getSharedData(), tree.sharedData());
  CSectorMap* map = sink->getSectorMap();
  EXPECT_EQ(map->sectorWidth, CView::kSectorWidth) << "made afresh by the renderer's init";
  EXPECT_EQ(map->columns, 0) << "no grid while the window is closed";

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
  ASSERT_EQ(tree.load({tree.window("win", {}, {}, nullptr, {knob})}), Strings{});
  CView* root = tree.view("ui.win");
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
  // A view's "minimize-window" runs its window's, which the renderer does
  // not serve yet.
  const Strings lines = test::errorLines(tree.find("ui.win.knob")->runEvent(CString("minimize-window")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unknown event 'minimize-window'.");
  // A root view without a renderer has no seam and nowhere to send it.
  EXPECT_EQ(tree.view("ui.bare")->getSink(), nullptr);
  EXPECT_EQ(test::errorLines(tree.find("ui.bare.knob")->runEvent(CString("minimize-window"))), Strings{});
}

TEST_F(CWindowSinkTest, CursorPointerAndPopupsOfAClosedWindow) {
  test::CWindowTestTree tree;
  ASSERT_EQ(tree.load({tree.window("win")}), Strings{});
  IViewWindowSink* sink = tree.view("ui.win")->getSink();
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(sink->showCursor(false));
  EXPECT_EQ(display.cursorHides(), 1);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(sink->showCursor(true));
  EXPECT_EQ(display.cursorShows(), 1);
  EXPECT_FALSE(sink->showCursor(true)) << "a show without a hide";
  EXPECT_EQ(display.cursorShows(), 1);

  display.setPointer(40, 30);
  double x = 0, y = 0;
  EXPECT_FALSE(sink->getPointer(x, y));
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, -1.0);

  CAttrMap params;
  CString name("old");
  const Strings lines =
      test::errorLines(sink->openPopup(tree.find("ui.win"), CString("ui:popup-list"), params, name));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unable to open the window 'ui:popup-list'.");
  EXPECT_EQ(std::string(CString::copyNarrow(name).narrowData()), "");
}

} // namespace
} // namespace orv
