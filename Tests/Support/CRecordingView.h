#pragma once

// A view that records the key and focus events it receives, with their data
// in name order, as CEventProbe writes them ("key-press is-alt=0 ...
// keycode=97"), then handles them as a plain view does:
//
//   ASSERT_TRUE(CRecordingView::registerOnce());   // the tag "test:recording-view"
//   view->lines == {"focus is-tab=0", "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=97"}

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CreatorTable.h"
#include "Support/CEventProbe.h"
#include "Support/RegisterRowsOnce.h"
#include "UI/CView.h"

namespace orv::test {

class CRecordingView : public CView {
public:
  static CObject* create() { return new CRecordingView(); }
  // Registers the tag once per program; false when that fails.
  static bool registerOnce() {
    static const CreatorTable rows[] = {
        {"test:recording-view", &CRecordingView::create, &CView::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    return registerRowsOnce(rows);
  }

  CError* onKeyPress(CAttrMap& data) override { return heard("key-press", data, CView::onKeyPress(data)); }
  CError* onKeyRelease(CAttrMap& data) override { return heard("key-release", data, CView::onKeyRelease(data)); }
  CError* onFocus(CAttrMap& data) override { return heard("focus", data, CView::onFocus(data)); }
  CError* onBlur() override {
    CAttrMap none;
    return heard("blur", none, CView::onBlur());
  }

  std::vector<std::string> lines;
  // Returned by every recorded event after its line; null when empty.
  std::string failWith;

private:
  CError* heard(const char* event, CAttrMap& data, CError* base) {
    lines.push_back(CEventProbe::line(event, data));
    if (base != nullptr)
      return base;
    return failWith.empty() ? nullptr : ORV_ERROR(nullptr, getFullName(), CString(failWith.c_str()));
  }
};

} // namespace orv::test
