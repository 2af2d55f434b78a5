#pragma once

// A window sink for view tests: logs the sector calls as text lines, serves
// sprites at once (getScaled, then CSpriteBlit::prepare), has a settable
// clock and pointer, counts cursor hides and records popups and the events
// run on the window.
//
//   test::CRecordingViewSink sink;
//   sink.clock = 1.5;
//   ... views ...
//   EXPECT_EQ(sink.calls, (std::vector<std::string>{"update ui.v 0 0 0 0 -> 10 10 20 20"}));

#include <deque>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Other/CImageLayerData.h"
#include "Other/CSpriteBlit.h"
#include "Support/TestText.h"
#include "UI/IViewWindowSink.h"

namespace orv::test {

class CRecordingViewSink : public IViewWindowSink {
public:
  static std::string rectText(const CIntRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
  }
  static std::string nameOf(CObject* view) { return view != nullptr ? str(view->getFullName()) : "(none)"; }

  void updateViewRect(CObject* view, const CIntRect& oldRect, const CIntRect& newRect) override {
    calls.push_back("update " + nameOf(view) + " " + rectText(oldRect) + " -> " + rectText(newRect));
  }
  void removeView(CObject* view, const CIntRect& rect) override {
    calls.push_back("remove " + nameOf(view) + " " + rectText(rect));
  }
  void dropView(CObject* view, const CIntRect& rect) override {
    calls.push_back("drop " + nameOf(view) + " " + rectText(rect));
  }
  const CSpriteBlit* requestSprite(const CImageLayerData* layer, const CColor* color, bool ignoreColorOpacity,
                                   double opacity, double displayScale) override {
    sprites.emplace_back();
    const CImageLayerData* scaled = layer != nullptr ? layer->getScaled(displayScale) : nullptr;
    CSpriteBlit::prepare(sprites.back(), scaled, color, ignoreColorOpacity, opacity);
    return &sprites.back();
  }
  double getClock() const override { return clock; }
  bool getPointer(double& x, double& y) const override {
    x = isOpen ? pointerX : -1;
    y = isOpen ? pointerY : -1;
    return isOpen;
  }
  bool showCursor(bool show) override {
    if (!show) {
      ++hides;
      return true;
    }
    if (hides == 0) {
      ++mismatches;
      return false;
    }
    --hides;
    return true;
  }
  CError* openPopup(CObject* opener, const CString& tag, const CAttrMap&, CString& name) override {
    name = CString("popup-", tag);
    popups.push_back(nameOf(opener) + " " + str(tag));
    open.push_back(str(name));
    return nullptr;
  }
  CError* closePopup(const CString& name) override {
    closed.push_back(str(name));
    return nullptr;
  }
  // Recorded as the event name, then " name=text" per data entry in name order.
  CError* runWindowEvent(const CString& event, CAttrMap& data) override {
    std::string line = str(event);
    for (auto& entry : data) {
      CString text;
      entry.value.getText(text);
      line += " " + str(entry.key) + "=" + str(text);
    }
    windowEvents.push_back(line);
    return nullptr;
  }

  std::vector<std::string> calls;
  std::deque<CSpriteBlit> sprites; // elements never move
  double clock = 0.0;
  bool isOpen = true;
  double pointerX = 0.0;
  double pointerY = 0.0;
  int hides = 0;
  int mismatches = 0;
  std::vector<std::string> popups;
  std::vector<std::string> open;
  std::vector<std::string> closed;
  std::vector<std::string> windowEvents;
};

} // namespace orv::test
