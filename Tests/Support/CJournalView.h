#pragma once

// Views that write the input events they receive to one journal shared by
// every journal view of the program, in the order they arrive: the
// view's short name, the event, then the data in name order
// ("knob mouse-press-r is-alt=0 ... x=5 y=4"). Each event then runs the
// view's own handler ("mouse-enter" still sets "hover"). "test:journal-view"
// is a plain view, "test:journal-text-view" a text view (for the routing
// that treats text views apart); both also answer "auto-click" and
// "take-screenshot". A root view given "test-keeps-window" records
// "close-window" and leaves its window open. Each view also keeps its own
// key and focus events in lines, as CEventProbe writes them, and can make
// those events fail; "test:recording-view" is another tag of the plain one.
//
//   ASSERT_TRUE(test::registerJournalViews());
//   test::viewJournal().clear();
//   ... test::recorded({"x", "y"}) == {"a mouse-press x=5 y=4"}
//   view->lines == {"focus is-tab=0", "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=97"}

#include <initializer_list>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CreatorTable.h"
#include "Support/CEventProbe.h"
#include "Support/RegisterRowsOnce.h"
#include "Support/TestText.h"
#include "UI/CTextView.h"
#include "UI/CView.h"

namespace orv::test {

inline std::vector<std::string>& viewJournal() {
  static std::vector<std::string> journal;
  return journal;
}

// The journal's lines with only the listed keys of their data; with
// events given, only the lines of those events.
inline std::vector<std::string> recorded(std::initializer_list<const char*> keys,
                                         std::initializer_list<const char*> events = {}) {
  std::vector<std::string> out;
  for (const std::string& line : viewJournal()) {
    const size_t nameEnd = line.find(' ');
    const size_t eventEnd = line.find(' ', nameEnd + 1);
    const std::string event = line.substr(nameEnd + 1, eventEnd - nameEnd - 1);
    bool wanted = events.size() == 0;
    for (const char* e : events)
      wanted = wanted || event == e;
    if (!wanted)
      continue;
    out.push_back(CEventProbe::withKeys(line, eventEnd, keys));
  }
  return out;
}

template <class Base>
class CJournalViewOf : public Base {
public:
  static CObject* create() { return new CJournalViewOf(); }
  static void registerEvents(CClassInfo* info) {
    Base::registerEvents(info);
    info->events.addData("auto-click", [](CObject* object, CAttrMap& data) -> CError* {
      static_cast<CJournalViewOf*>(object)->note("auto-click", &data);
      return nullptr;
    });
    info->events.addPlain("take-screenshot", [](CObject* object) -> CError* {
      static_cast<CJournalViewOf*>(object)->note("take-screenshot", nullptr);
      return nullptr;
    });
  }

  CError* onMouseCancel() override { return note("mouse-cancel", nullptr, Base::onMouseCancel()); }
  CError* onMouseCancelR() override { return note("mouse-cancel-r", nullptr, Base::onMouseCancelR()); }
  CError* onMouseEnter() override { return note("mouse-enter", nullptr, Base::onMouseEnter()); }
  CError* onMouseExit() override { return note("mouse-exit", nullptr, Base::onMouseExit()); }
  CError* onMouseMove(CAttrMap& data) override { return note("mouse-move", &data, Base::onMouseMove(data)); }
  CError* onMousePress(CAttrMap& data) override { return note("mouse-press", &data, Base::onMousePress(data)); }
  CError* onMousePressR(CAttrMap& data) override { return note("mouse-press-r", &data, Base::onMousePressR(data)); }
  CError* onMouseRelease(CAttrMap& data) override {
    return note("mouse-release", &data, Base::onMouseRelease(data));
  }
  CError* onMouseReleaseR(CAttrMap& data) override {
    return note("mouse-release-r", &data, Base::onMouseReleaseR(data));
  }
  CError* onMouseWheel(CAttrMap& data) override { return note("mouse-wheel", &data, Base::onMouseWheel(data)); }
  CError* onMouseXbuttonPress(CAttrMap& data) override {
    return note("mouse-xbutton-press", &data, Base::onMouseXbuttonPress(data));
  }
  CError* onMouseXbuttonRelease(CAttrMap& data) override {
    return note("mouse-xbutton-release", &data, Base::onMouseXbuttonRelease(data));
  }
  CError* onKeyPress(CAttrMap& data) override { return note("key-press", &data, Base::onKeyPress(data)); }
  CError* onKeyRelease(CAttrMap& data) override { return note("key-release", &data, Base::onKeyRelease(data)); }
  CError* onFocus(CAttrMap& data) override { return note("focus", &data, Base::onFocus(data)); }
  CError* onBlur() override { return note("blur", nullptr, Base::onBlur()); }
  // With "test-keeps-window" the window is not asked to close.
  CError* onCloseWindow() override {
    if (this->getAttrBool("test-keeps-window"))
      return note("close-window", nullptr);
    return note("close-window", nullptr, Base::onCloseWindow());
  }

  // The view's key-press, key-release, focus and blur events.
  std::vector<std::string> lines;
  // Returned by each of those events after its line; null when empty.
  std::string failWith;

private:
  static bool isKeyOrFocus(const std::string& event) noexcept {
    return event == "key-press" || event == "key-release" || event == "focus" || event == "blur";
  }
  // "10.5000" as "10.5", "10.0000" as "10"; other texts as they are.
  static std::string shortNumber(std::string text) {
    if (text.find('.') == std::string::npos ||
        text.find_first_not_of("-0123456789.") != std::string::npos)
      return text;
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.')
      text.pop_back();
    return text;
  }
  // Written before the base handler's result is passed on.
  CError* note(const char* event, CAttrMap* data, CError* result = nullptr) {
    std::string line = str(this->getShortName()) + " " + event;
    if (data != nullptr)
      for (auto& entry : *data) {
        CString text;
        entry.value.getText(text);
        line += ' ' + str(entry.key) + "=" + shortNumber(str(text));
      }
    viewJournal().push_back(line);
    if (!isKeyOrFocus(event))
      return result;
    CAttrMap none;
    lines.push_back(CEventProbe::line(event, data != nullptr ? *data : none));
    if (result != nullptr || failWith.empty())
      return result;
    return ORV_ERROR(nullptr, this->getFullName(), CString(failWith.c_str()));
  }
};

using CJournalView = CJournalViewOf<CView>;
using CJournalTextView = CJournalViewOf<CTextView>;

// Registers the tags once per registry; false when that fails.
inline bool registerJournalViews() {
  static const CreatorTable rows[] = {
      {"test:journal-view", &CJournalView::create, &CJournalView::registerEvents},
      {"test:recording-view", &CJournalView::create, &CJournalView::registerEvents},
      {"test:journal-text-view", &CJournalTextView::create, &CJournalTextView::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  return registerRowsOnce(rows);
}

} // namespace orv::test
