// The handlers the control classes bind by name and whose whole effect is
// fixed here: the stored values, the do-nothing button events of the
// selectors, the error panel's copy, dispatch to a derived class's override,
// and the creators.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CSystem.h"
#include "Platform/CClipboard.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/Controls/CControlCreator.h"
#include "UI/Controls/CScrollerBar.h"
#include "UI/Controls/CSelectorFPS.h"
#include "UI/Controls/CWinErrorMessage.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("controls"));

// Overrides one attribute and one event handler of the bound tables, and
// lets a test start a scroll.
class CTestScroller : public CScrollerBar {
public:
  static CObject* create() { return new CTestScroller(); }
  CError* attrScrollStepSize(CAttrValue& value) override {
    calls.push_back("step");
    return CScrollerBar::attrScrollStepSize(value);
  }
  void startScroll() { scrolling = true; }
  std::vector<std::string> calls;
};

class CTestSelector : public CSelectorFPS {
public:
  static CObject* create() { return new CTestSelector(); }
  CError* onButtonReleased(CAttrMap& data) override {
    calls.push_back("released " + std::to_string(data.count()));
    return nullptr;
  }
  CError* setActiveButton(int32_t index) override {
    calls.push_back("active " + std::to_string(index));
    if (index == 99)
      return ORV_ERROR(nullptr, getFullName(), "@orvstr_Test_Fail Handler failed.");
    return nullptr;
  }
  std::vector<std::string> calls;
};

class CControlHandlersTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:scroller", &CTestScroller::create, &CScrollerBar::registerEvents},
        {"test:selector", &CTestSelector::create, &CSelectorFPS::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
  }
  static CError* set(CObject* object, const char* name, const char* text) {
    return object->setAttrString(CString(name), CString(text), true);
  }
};

TEST_F(CControlHandlersTest, ScrollerStepSizeAndStop) {
  test::CViewTestTree tree;
  auto* scroller = tree.add<CScrollerBar>(tree.window, "ui:scroller-bar", "s");
  ASSERT_NE(scroller, nullptr);
  EXPECT_FALSE(scroller->isPressed());
  EXPECT_EQ(scroller->getHoverPiece(), -1);
  EXPECT_EQ(scroller->getRatio(), 1.0);
  const struct {
    const char* text;
    double step;
  } cases[] = {{"2.5", 2.5}, {"-3", -3.0}, {"7", 7.0}, {"fast", 0.0}, {"", 0.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(errorLines(set(scroller, "scroll-step-size", c.text)), std::vector<std::string>{}) << c.text;
    EXPECT_EQ(scroller->getScrollStepSize(), c.step) << c.text;
  }

  auto* own = tree.add<CTestScroller>(tree.window, "test:scroller", "t");
  ASSERT_NE(own, nullptr);
  own->startScroll();
  ASSERT_TRUE(own->isScrolling());
  EXPECT_EQ(own->runEvent(CString("scroll-stop")), nullptr);
  EXPECT_FALSE(own->isScrolling());
  // The table calls the override.
  EXPECT_EQ(set(own, "scroll-step-size", "4"), nullptr);
  EXPECT_EQ(own->calls, std::vector<std::string>{"step"});
  EXPECT_EQ(own->getScrollStepSize(), 4.0);
}

TEST_F(CControlHandlersTest, ANewFrameRateSelectorHasNoButtonsAndItsButtonEventsDoNothing) {
  test::CViewTestTree tree;
  auto* selector = tree.add<CSelectorFPS>(tree.window, "ui:selector-fps", "fps");
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->getActiveButton(), -2);
  EXPECT_EQ(selector->getButtonCount(), 0);
  const int32_t attributes = selector->getAttributes().count();
  tree.sink.calls.clear();
  for (const char* event :
       {"button-enter", "button-exit", "button-cancelled-r", "button-pressed-r", "button-released-r", "button-xbutton"}) {
    CAttrMap data;
    data.setFromString(CString("index"), CString("1"));
    EXPECT_EQ(errorLines(selector->runEvent(CString(event), data)), std::vector<std::string>{}) << event;
    EXPECT_EQ(selector->getActiveButton(), -2) << event;
    EXPECT_EQ(selector->getButtonCount(), 0) << event;
    EXPECT_EQ(selector->getAttributes().count(), attributes) << event;
    EXPECT_EQ(data.count(), 1) << event;
  }
  EXPECT_EQ(tree.sink.calls, std::vector<std::string>{});
  EXPECT_FALSE(selector->isWholeDirty());
}

TEST_F(CControlHandlersTest, SelectorTablesCallTheOverrides) {
  test::CViewTestTree tree;
  auto* selector = tree.add<CTestSelector>(tree.window, "test:selector", "sel");
  ASSERT_NE(selector, nullptr);
  CAttrMap data;
  data.setFromString(CString("index"), CString("3"));
  EXPECT_EQ(selector->runEvent(CString("button-released"), data), nullptr);
  // "active-button" hands the value as an int to the active-button
  // operation; text that is no number gives 0.
  EXPECT_EQ(set(selector, "active-button", "2"), nullptr);
  EXPECT_EQ(set(selector, "active-button", "-1"), nullptr);
  EXPECT_EQ(set(selector, "active-button", "none"), nullptr);
  EXPECT_EQ(selector->calls, (std::vector<std::string>{"released 1", "active 2", "active -1", "active 0"}));
  // Its error comes back with the selector's location line.
  const std::vector<std::string> lines = errorLines(set(selector, "active-button", "99"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Handler failed.");
  bool located = false;
  for (const std::string& line : lines)
    located = located || line.rfind("Sources/UI/Controls/CSelector( ", 0) == 0;
  EXPECT_TRUE(located) << testing::PrintToString(lines);
}

TEST_F(CControlHandlersTest, CopyToClipboardPutsTheTitleMessageOnTheClipboard) {
  plat::CClipboard::setBackend(nullptr);
  plat::CClipboard::clearHeadless();
  test::CViewTestTree tree;
  auto* panel = tree.add<CWinErrorMessage>(tree.window, "ui:win-error-message", "err",
                                           {{"title-message", "File write error. \xC3\xBC"}});
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->runEvent(CString("copy-to-clipboard")), nullptr);
  CString text;
  CSystem::getClipboardText(text);
  EXPECT_EQ(str(text), "File write error. \xC3\xBC");
  // Without a message the clipboard is emptied.
  EXPECT_EQ(set(panel, "title-message", ""), nullptr);
  EXPECT_EQ(panel->runEvent(CString("copy-to-clipboard")), nullptr);
  CSystem::getClipboardText(text);
  EXPECT_EQ(str(text), "");
}

void* noMemory(uint64_t) noexcept {
  return nullptr;
}

TEST_F(CControlHandlersTest, ACreatorWithoutMemoryReturnsNull) {
  EXPECT_EQ(CControlCreator<CScrollerBar>::create(&noMemory), nullptr);
  EXPECT_EQ(CControlCreator<CWinErrorMessage>::create(&noMemory), nullptr);
  CObject* made = CControlCreator<CScrollerBar>::create();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CScrollerBar*>(made), nullptr);
  made->destroy();
}

} // namespace
} // namespace orv
