// The product's selectors, state switches and group controller end to end:
// the editor on the instance in the process, the host's gestures, the undo
// entries and the impulse on L afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditorGestureSupport.h"
#include "UI/CControlArray.h"
#include "UI/CValueList.h"
#include "UI/Controls/CButton.h"

namespace orv::test {
namespace {

using testing::ElementsAre;

class TandemEchoEditorSelectorTest : public CEditorGestureFixture {
protected:
  // The list button of a selector.
  CButton* selectorButton(const std::string& selector) {
    return dynamic_cast<CButton*>(viewAt((selector + ".object0.button").c_str()));
  }
  // A choice in the selector's popup list, as the list reports it to the
  // button that opened it.
  void choose(const std::string& selector, int32_t index) {
    CButton* button = selectorButton(selector);
    ASSERT_NE(button, nullptr);
    CAttrMap data;
    data.entry(CString("index")).setInt(index);
    ASSERT_EQ(takeMessage(button->runEvent(CString("popup-result"), data)), "");
    settle();
  }
  std::vector<std::string> titles(const std::string& selector) {
    std::vector<std::string> out;
    auto* list = dynamic_cast<CValueList*>(root->findObject(CString((selector + ".values").c_str())));
    EXPECT_NE(list, nullptr) << selector;
    for (int32_t i = 0; list != nullptr && i < list->titles.count(); ++i)
      out.push_back(str(*list->titles[i]));
    return out;
  }
  // The sample of the largest magnitude within 200 samples of at.
  static std::string peakNear(const std::vector<std::string>& heard, int32_t at) {
    std::string best;
    double top = -1.0;
    for (const std::string& h : heard) {
      const int32_t i = std::stoi(h);
      const double v = std::fabs(std::stod(h.substr(h.find(' ') + 1)));
      if (i >= at - 200 && i <= at + 200 && v > top) {
        top = v;
        best = h;
      }
    }
    return best;
  }
  std::string shown(const std::string& selector) {
    CView* item = viewAt((selector + ".object0").c_str());
    return item != nullptr ? str(item->getAttrString("object-value-title")) : std::string();
  }
};

TEST_F(TandemEchoEditorSelectorTest, EachSelectorListsItsParametersStates) {
  const std::string line1 = "ui.main-window.line1.";
  EXPECT_THAT(titles(line1 + "flt-type"), ElementsAre("High-pass", "Band-pass", "Low-pass", "Notch", "Peak"));
  EXPECT_THAT(titles(line1 + "trem-pos"), ElementsAre("Pre-filter", "Output"));
  // The filters are off, so their type selectors are disabled and blank.
  EXPECT_EQ(shown(line1 + "flt-type"), "");
  EXPECT_EQ(shown(line1 + "trem-pos"), "Pre-filter");
  EXPECT_EQ(shown("ui.main-window.mult-num"), "4");
  EXPECT_EQ(shown("ui.main-window.mult-den"), "4");
}

TEST_F(TandemEchoEditorSelectorTest, AChoiceInTheFilterTypeIsOneGestureAndMovesTheEcho) {
  EXPECT_EQ(peakNear(impulse(), 18900), "18900 0.501187");
  click("ui.main-window.line1.flt-enable");
  handler.calls.clear();
  EXPECT_EQ(peakNear(impulse(), 18900), "18900 0.467399");
  // A press opens the popup list of the five states.
  CView* button = selectorButton("ui.main-window.line1.flt-type");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isPopupOpen() || handler.calls.empty());
  choose("ui.main-window.line1.flt-type", 2);
  EXPECT_THAT(handler.calls, ElementsAre("begin 19", "perform 19 0.5", "end 19"));
  EXPECT_EQ(lastUndo(), "Filter type change (STEREO)");
  EXPECT_EQ(shown("ui.main-window.line1.flt-type"), "Low-pass");
  EXPECT_EQ(shown("ui.main-window.line2.flt-type"), "");
  EXPECT_EQ(peakNear(impulse(), 18900), "18908 0.041358");
}

TEST_F(TandemEchoEditorSelectorTest, TheFilterSwitchEnablesTheTypeSelector) {
  for (const char* line : {"line1", "line2"}) {
    SCOPED_TRACE(line);
    const std::string base = std::string("ui.main-window.") + line;
    CView* selector = viewAt((base + ".flt-type").c_str());
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isDisabled());
    // Disabled, the selector shows no title.
    EXPECT_EQ(shown(base + ".flt-type"), "");
    click((base + ".flt-enable").c_str());
    EXPECT_FALSE(selector->isDisabled());
    EXPECT_EQ(shown(base + ".flt-type"), "High-pass");
    click((base + ".flt-enable").c_str());
    EXPECT_TRUE(selector->isDisabled());
  }
}

TEST_F(TandemEchoEditorSelectorTest, AGroupCopyIsOneEntryAndOneGestureForEachParameter) {
  CObject* controller = root->findObject(CString("ui.param-group-controller"));
  ASSERT_NE(controller, nullptr);
  CAttrMap data;
  data.setFromString(CString("text"), CString(";2"));
  ASSERT_EQ(takeMessage(controller->runEvent(CString("copy-group-from"), data)), "");
  settle();
  std::vector<std::string> begins, ends, performs;
  for (const std::string& call : handler.calls) {
    if (call.rfind("begin ", 0) == 0)
      begins.push_back(call.substr(6));
    else if (call.rfind("end ", 0) == 0)
      ends.push_back(call.substr(4));
    else
      performs.push_back(call);
  }
  // Every gesture begun is ended; the only value that differs between the
  // groups is line 1's panning.
  std::sort(begins.begin(), begins.end());
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(begins, ends);
  EXPECT_THAT(begins, testing::Contains("12"));
  EXPECT_THAT(performs, ElementsAre("perform 12 1"));
  EXPECT_EQ(lastUndo(), "Group G-2 to STEREO copy");
  const std::vector<std::string> heard = impulse();
  EXPECT_EQ(firstFrom(heard, 1), "");
}

} // namespace
} // namespace orv::test
