// The mouse-event notifier between recording views: every mouse event to the
// parent and under its configured name to the target, with or without the
// received data; the knob read-out's set-up; errors of the parent; a target
// that is not there.

#include "UI/Controls/CMouseMoveNotifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Support/CEventProbe.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/TestText.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("notifier"));

std::string firstLine(CError* error) {
  const std::vector<std::string> lines = errorLines(error);
  return lines.empty() ? std::string() : lines[0];
}

// A view that writes each mouse event and "readout-enter", "readout-exit"
// and "toggle" into the shared journal as "NAME: EVENT FIELDS" (CEventProbe's
// form); failWith makes every one fail after its line.
class CMouseJournalView : public CView {
public:
  static CObject* create() { return new CMouseJournalView(); }
  static void registerEvents(CClassInfo* info) {
    CView::registerEvents(info);
    ORV_BIND_EVENT(info, "readout-enter", CMouseJournalView, onReadoutEnter);
    ORV_BIND_EVENT(info, "readout-exit", CMouseJournalView, onReadoutExit);
    ORV_BIND_EVENT_DATA(info, "toggle", CMouseJournalView, onToggle);
  }
  CError* onMouseCancel() override { return heard("mouse-cancel", nullptr); }
  CError* onMouseCancelR() override { return heard("mouse-cancel-r", nullptr); }
  CError* onMouseEnter() override { return heard("mouse-enter", nullptr); }
  CError* onMouseEnterTop() override { return heard("mouse-enter-top", nullptr); }
  CError* onMouseExit() override { return heard("mouse-exit", nullptr); }
  CError* onMouseExitTop() override { return heard("mouse-exit-top", nullptr); }
  CError* onMouseTopExit() override { return heard("mouse-top-exit", nullptr); }
  CError* onMouseMove(CAttrMap& d) override { return heard("mouse-move", &d); }
  CError* onMousePress(CAttrMap& d) override { return heard("mouse-press", &d); }
  CError* onMousePressR(CAttrMap& d) override { return heard("mouse-press-r", &d); }
  CError* onMouseRelease(CAttrMap& d) override { return heard("mouse-release", &d); }
  CError* onMouseReleaseR(CAttrMap& d) override { return heard("mouse-release-r", &d); }
  CError* onMouseWheel(CAttrMap& d) override { return heard("mouse-wheel", &d); }
  CError* onMouseXbuttonPress(CAttrMap& d) override { return heard("mouse-xbutton-press", &d); }
  CError* onMouseXbuttonRelease(CAttrMap& d) override { return heard("mouse-xbutton-release", &d); }
  CError* onReadoutEnter() { return heard("readout-enter", nullptr); }
  CError* onReadoutExit() { return heard("readout-exit", nullptr); }
  CError* onToggle(CAttrMap& d) { return heard("toggle", &d); }

  static std::vector<std::string> journal;
  std::string failWith;

private:
  CError* heard(const char* event, CAttrMap* data) {
    CAttrMap none;
    journal.push_back(str(getShortName()) + ": " + CEventProbe::line(event, data != nullptr ? *data : none));
    return failWith.empty() ? nullptr : ORV_ERROR(nullptr, getFullName(), CString(failWith.c_str()));
  }
};

std::vector<std::string> CMouseJournalView::journal;

class CMouseMoveNotifierTest : public CViewTestFixture {
protected:
  void SetUp() override {
    CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:mouse-journal", &CMouseJournalView::create, &CMouseJournalView::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    CMouseJournalView::journal.clear();
  }
  void TearDown() override {
    CMouseJournalView::journal.clear();
    CViewTestFixture::TearDown();
  }
  // The received data of a pointer event.
  static CAttrMap pointerData() {
    CAttrMap data;
    data.entry(CString("x")).setReal(3.5);
    data.entry(CString("y")).setReal(4.0);
    data.entry(CString("button")).setInt(76);
    return data;
  }
  static std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(CMouseJournalView::journal);
    return out;
  }
};

TEST_F(CMouseMoveNotifierTest, EveryEventGoesToTheParentThenToTheTargetUnderItsName) {
  CViewTestTree tree;
  auto* base = tree.add<CMouseJournalView>(tree.window, "test:mouse-journal", "base");
  auto* parent = tree.add<CMouseJournalView>(base, "test:mouse-journal", "parent");
  CViewTestTree::Attrs attrs{{"is-send-to-parent", "true"}, {"target-view", "^^"}};
  for (int32_t i = 0; i < CMouseMoveNotifier::kEventCount; ++i)
    attrs.push_back({CMouseMoveNotifier::attributeName(i), std::string("toggle")});
  auto* notifier = tree.add<CMouseMoveNotifier>(parent, "ui:mouse-move-notifier", "n", attrs);
  ASSERT_NE(notifier, nullptr);
  EXPECT_EQ(notifier->getForwardView(), parent);
  const std::vector<std::string> withData = {"mouse-move",    "mouse-press",  "mouse-press-r",
                                             "mouse-release", "mouse-release-r", "mouse-wheel",
                                             "mouse-xbutton-press", "mouse-xbutton-release"};
  for (int32_t i = 0; i < CMouseMoveNotifier::kEventCount; ++i) {
    const std::string event = CMouseMoveNotifier::eventName(i);
    SCOPED_TRACE(event);
    const bool carries = std::find(withData.begin(), withData.end(), event) != withData.end();
    CAttrMap data = pointerData();
    ASSERT_EQ(firstLine(carries ? notifier->runEvent(CString(event.c_str()), data)
                                : notifier->runEvent(CString(event.c_str()))),
              "");
    const std::string fields = carries ? " button=76 x=3.5000 y=4.0000" : "";
    EXPECT_EQ(take(), (std::vector<std::string>{"parent: " + event + fields, "base: toggle" + fields}));
  }
  EXPECT_FALSE(notifier->isStateOn(CString("hover"))) << "entering takes no hover";
}

TEST_F(CMouseMoveNotifierTest, OverAKnobReadOutTheKnobHearsEnterAndExitOnly) {
  CViewTestTree tree;
  auto* knob = tree.add<CMouseJournalView>(tree.window, "test:mouse-journal", "knob-base");
  auto* readout = tree.add<CMouseJournalView>(knob, "test:mouse-journal", "readout");
  auto* notifier = tree.add<CMouseMoveNotifier>(readout, "ui:mouse-move-notifier", "n",
                                                {{"placement", "match"},
                                                 {"is-click-through", "true"},
                                                 {"is-send-to-parent", "true"},
                                                 {"target-view", "^^"},
                                                 {"mouse-enter-event", "readout-enter"},
                                                 {"mouse-exit-event", "readout-exit"}});
  ASSERT_NE(notifier, nullptr);
  CAttrMap data = pointerData();
  ASSERT_EQ(firstLine(notifier->runEvent(CString("mouse-enter"))), "");
  ASSERT_EQ(firstLine(notifier->runEvent(CString("mouse-move"), data)), "");
  ASSERT_EQ(firstLine(notifier->runEvent(CString("mouse-exit"))), "");
  EXPECT_EQ(take(), (std::vector<std::string>{"readout: mouse-enter", "knob-base: readout-enter",
                                              "readout: mouse-move button=76 x=3.5000 y=4.0000", "readout: mouse-exit",
                                              "knob-base: readout-exit"}));

  // An error of the read-out stops the knob's notice and comes back.
  readout->failWith = "refused";
  EXPECT_NE(firstLine(notifier->runEvent(CString("mouse-enter"))).find("refused"), std::string::npos);
  EXPECT_EQ(take(), std::vector<std::string>{"readout: mouse-enter"});
}

TEST_F(CMouseMoveNotifierTest, TheTargetGetsTheDataItsOwnEventWouldBring) {
  // Over a check box's caption: the button beside it gets press and release
  // with the same data as from the window.
  CViewTestTree tree;
  auto* box = tree.add<CView>(tree.window, "ui:view", "check");
  auto* button = tree.add<CMouseJournalView>(box, "test:mouse-journal", "button");
  auto* caption = tree.add<CView>(box, "ui:view", "caption");
  CViewTestTree::Attrs attrs{{"placement", "match"}, {"target-view", "^^button"}};
  for (int32_t i = 0; i < CMouseMoveNotifier::kEventCount; ++i)
    attrs.push_back({CMouseMoveNotifier::attributeName(i), CMouseMoveNotifier::eventName(i)});
  auto* notifier = tree.add<CMouseMoveNotifier>(caption, "ui:mouse-move-notifier", "n", attrs);
  ASSERT_NE(notifier, nullptr);
  EXPECT_EQ(notifier->getForwardView(), nullptr);
  for (const char* event : {"mouse-press", "mouse-release"}) {
    CAttrMap direct = pointerData();
    ASSERT_EQ(firstLine(button->runEvent(CString(event), direct)), "");
    CAttrMap passed = pointerData();
    ASSERT_EQ(firstLine(notifier->runEvent(CString(event), passed)), "");
    const std::vector<std::string> lines = take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
  }

  // A target that is not there, or no view, only skips the notice; an unknown
  // name on the target is its error.
  struct Case {
    const char* name;
    const char* path;
    const char* event;
    const char* error;
  } cases[] = {{"n1", "^^nothing", "toggle", ""},
               {"n2", "/ui", "toggle", ""},
               {"n3", "^^button", "no-such-event", "Unknown event 'no-such-event'."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto* other = tree.add<CMouseMoveNotifier>(caption, "ui:mouse-move-notifier", c.name,
                                               {{"target-view", c.path}, {"mouse-press-event", c.event}});
    ASSERT_NE(other, nullptr);
    CAttrMap data = pointerData();
    const std::string message = firstLine(other->runEvent(CString("mouse-press"), data));
    if (*c.error == 0)
      EXPECT_EQ(message, "");
    else
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_TRUE(take().empty());
  }
}

} // namespace
} // namespace orv::test
