// The layout's events: "view-ready" from every view, "content-ready" once
// from the root, "update-window-bounds" when the root's area changed, and
// "view-area-update" once a typed reference that found the view asked for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CTarget.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

using test::errorLines;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("viewevents"));

class CViewAreaEventsTest : public test::CViewTestFixture {};

TEST_F(CViewAreaEventsTest, EveryViewSendsViewReadyAndTheRootContentReadyOnce) {
  test::CViewTestTree tree;
  auto* probe = tree.add<test::CEventProbe>(tree.ui, "test:event-probe", "listener");
  for (const char* name : {"ui.win.a", "ui.win.a.b"})
    probe->listenObject(CString(name), CString("view-ready"), CString("ping"));
  CView* a = tree.add(tree.window, "ui:view", "a", {{"placement", "left"}, {"width", "10"}});
  tree.add(a, "ui:view", "b");
  EXPECT_EQ(probe->lines, (std::vector<std::string>{"ping event-name=view-ready sender=ui.win.a",
                                                    "ping event-name=view-ready sender=ui.win.a.b"}));
  EXPECT_EQ(tree.sink.windowEvents, (std::vector<std::string>{"update-window-bounds", "content-ready"}));

  // Children that move do not touch the window's bounds; the root does.
  tree.sink.windowEvents.clear();
  ASSERT_EQ(errorLines(a->setAttrString(CString("width"), CString("20"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
  EXPECT_TRUE(tree.sink.windowEvents.empty());
  ASSERT_EQ(errorLines(tree.window->setAttrString(CString("width"), CString("120"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
  EXPECT_EQ(tree.sink.windowEvents, std::vector<std::string>{"update-window-bounds"});
}

TEST_F(CViewAreaEventsTest, ATypedReferenceAsksForAreaUpdatesOnceItFindsTheView) {
  test::CViewTestTree tree;
  auto* probe = tree.add<test::CEventProbe>(tree.ui, "test:event-probe", "listener");
  CTarget<CView*> target;
  target.listenEvent(CString("view-area-update"), CString("ping"));
  target.init(probe, CString("ui.win.later"), CString(), nullptr, CString());
  EXPECT_EQ(target.get(), nullptr);

  CView* later = tree.add(tree.window, "ui:view", "later", {{"placement", "left"}, {"width", "10"}});
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(probe->lines.empty()) << "not asked for yet";
  EXPECT_EQ(target.get(), later);
  EXPECT_EQ(target.get(), later);
  ASSERT_EQ(errorLines(later->setAttrString(CString("width"), CString("12"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{});
  EXPECT_EQ(probe->lines, std::vector<std::string>{"ping event-name=view-area-update sender=ui.win.later"});
}

} // namespace
} // namespace orv
