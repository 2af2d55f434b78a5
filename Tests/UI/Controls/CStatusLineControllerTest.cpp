// The status line moving out of the pointer's way: its placement at each
// entry, and no entry at all while it is hidden in a window.

#include "UI/Controls/CStatusLineController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "Support/TestText.h"
#include "UI/CViewAreaGraph.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("statusline"));

using Strings = std::vector<std::string>;

class CStatusLineControllerTest : public CViewTestFixture {};

TEST_F(CStatusLineControllerTest, EachEntryMovesTheLineToTheOtherEdge) {
  struct Case {
    const char* start;
    Strings after;
  } cases[] = {
      {"bottom", {"top", "bottom", "top"}},
      {"top", {"bottom", "top", "bottom"}},
      {"overlay", {"bottom", "top", "bottom"}},
  };
  CViewTestTree tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    auto* line = tree.add<CStatusLineController>(tree.window, "ui:status-line-controller", c.start,
                                                 {{"placement", c.start}, {"height", "12"}, {"width", "100%"}});
    ASSERT_NE(line, nullptr);
    Strings seen;
    for (size_t i = 0; i < c.after.size(); ++i) {
      ASSERT_EQ(errorLines(line->runEvent(CString("mouse-enter"))), Strings{});
      seen.push_back(str(line->getAttrString("placement")));
      EXPECT_TRUE(line->isStateOn(CString("hover"))) << "the view's own entry runs first";
      ASSERT_EQ(errorLines(line->runEvent(CString("mouse-exit"))), Strings{});
    }
    EXPECT_EQ(seen, c.after);
  }
}

TEST_F(CStatusLineControllerTest, AHiddenLineHearsNothingAndStaysWhereItIs) {
  registerWindowRenderer();
  for (const char* hidden : {"true", "false"}) {
    SCOPED_TRACE(hidden);
    std::optional<CWindowTestTree> tree;
    tree.emplace();
    const std::string line = tree->b.child(
        "ui:status-line-controller", "status",
        tree->b.element({{"placement", "bottom"}, {"width", "100%"}, {"height", "20"}, {"is-hidden", hidden}}));
    ASSERT_EQ(tree->load({tree->window("win", {{"width", "200"}, {"height", "100"}}, {}, nullptr, {line})}),
              Strings{});
    CWindowRenderer* win = tree->renderer("ui.win");
    ASSERT_NE(win, nullptr);
    auto* status = dynamic_cast<CStatusLineController*>(tree->view("ui.win.status"));
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(errorLines(status->getRootView()->updateLayout()), Strings{});
    const CWindowRenderer::CPoint origin = *win->getActualPos();
    CAttrMap data;
    data.entry(CString("x")).setReal(origin.x + 100);
    data.entry(CString("y")).setReal(origin.y + 95);
    ASSERT_EQ(errorLines(win->runEvent(CString("mouse-move"), data)), Strings{});
    EXPECT_EQ(str(status->getAttrString("placement")), std::string(hidden) == "true" ? "bottom" : "top");
  }
}

} // namespace
} // namespace orv::test
