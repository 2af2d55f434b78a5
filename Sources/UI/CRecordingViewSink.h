#pragma once

// A window sink without a window, for view tests and the headless render:
// logs the sector calls as text lines, serves sprites at once (getScaled,
// then CSpriteBlit::prepare), has a settable clock and pointer, counts
// cursor hides and records the sector map, popups and the events run on the
// window. Its pointer moves as a user's move (movePointer) or as a program's
// ("move-mouse-cursor", "wrap-around-mouse-cursor", movePointer with
// byProgram), which tells the pointer handlers.
//
//   CRecordingViewSink sink;
//   sink.clock = 1.5;
//   ... views ...
//   EXPECT_EQ(sink.calls, (std::vector<std::string>{"update ui.v 0 0 0 0 -> 10 10 20 20"}));

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Other/CSpriteBlit.h"
#include "UI/CHIDInfo.h"
#include "UI/IViewWindowSink.h"

namespace orv {

class CRecordingViewSink : public IViewWindowSink {
public:
  // "x y width height".
  static std::string rectText(const CIntRect& r);
  // The view's full name, "(none)" for null.
  static std::string nameOf(CObject* view);
  // "%g".
  static std::string numberText(double v);

  void makeSectorMap(double scale, int32_t sectorWidth, int32_t sectorHeight) override;
  void updateViewRect(CObject* view, const CIntRect& oldRect, const CIntRect& newRect) override;
  void removeView(CObject* view, const CIntRect& rect) override;
  void dropView(CObject* view, const CIntRect& rect) override;
  const CSpriteBlit* requestSprite(const CImageLayerData* layer, const CColor* color, bool ignoreColorOpacity,
                                   double opacity, double displayScale) override;
  double getClock() const override { return clock; }
  bool getPointer(double& x, double& y) const override;
  bool showCursor(bool show) override;
  void addPointerHandler(CHIDInfoUpdateHandler* handler) override;
  void removePointerHandler(CHIDInfoUpdateHandler* handler) override;
  [[nodiscard]] CError* openPopup(CObject* opener, const CString& tag, const CAttrMap& params,
                                  CString& name) override;
  [[nodiscard]] CError* closePopup(const CString& name) override;
  // Recorded as the event name, then " name=text" per data entry in name
  // order. "move-mouse-cursor" puts the pointer at "x", "y" (points) times
  // pixelRatio; "wrap-around-mouse-cursor" moves it across the screen when
  // it lies within 70 points of an edge (none without a screen size). Both
  // tell the pointer handlers.
  [[nodiscard]] CError* runWindowEvent(const CString& event, CAttrMap& data) override;

  // The pointer to x, y (window pixels); byProgram tells the handlers.
  void movePointer(double x, double y, bool byProgram);

  // The sector map: how often it was made, and its last scale and sector size.
  int32_t sectorMapsMade = 0;
  double sectorScale = 0.0;
  int32_t sectorWidth = 0;
  int32_t sectorHeight = 0;

  std::vector<std::string> calls;
  std::deque<CSpriteBlit> sprites; // elements never move
  double clock = 0.0;
  bool isOpen = true;
  double pointerX = 0.0;
  double pointerY = 0.0;
  // Window pixels per point, for the moves the window is asked to make.
  double pixelRatio = 1.0;
  // The screen around the window, in window pixels; 0 x 0: no wrapping.
  double screenX = 0.0;
  double screenY = 0.0;
  double screenWidth = 0.0;
  double screenHeight = 0.0;
  // Its update handlers are the pointer handlers.
  CHIDInfo pointerInput;
  // Program moves, as "x y" in window pixels.
  std::vector<std::string> warps;
  int hides = 0;
  int mismatches = 0;
  std::vector<std::string> popups;
  std::vector<std::string> open;
  std::vector<std::string> closed;
  std::vector<std::string> windowEvents;

private:
  void wrapPointer();
};

} // namespace orv
