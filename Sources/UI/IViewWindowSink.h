#pragma once

#include <cstdint>

#include "Other/CIntRect.h"

namespace orv {

class CAttrMap;
class CColor;
class CError;
class CHIDInfoUpdateHandler;
class CImageLayerData;
class CObject;
class CSpriteBlit;
class CString;

// Everything a view needs of the window that shows it: the sector map
// (rectangles that changed, views that left), sprite preparation, the clock,
// the pointer, the cursor and popups. The window layer implements it; tests
// use a recording fake, so views are tested before windows exist.
class IViewWindowSink {
public:
  // Makes the window's sector map anew (one it had is dropped): its scale
  // and sector size in pixels, no grid until the window has a size.
  virtual void makeSectorMap(double scale, int32_t sectorWidth, int32_t sectorHeight) = 0;
  // The view's pixel rectangle moved from oldRect to newRect.
  virtual void updateViewRect(CObject* view, const CIntRect& oldRect, const CIntRect& newRect) = 0;
  // The view is detached: its last rectangle.
  virtual void removeView(CObject* view, const CIntRect& rect) = 0;
  // A hidden view's rectangle is dropped from the sectors (view may be null).
  virtual void dropView(CObject* view, const CIntRect& rect) = 0;
  // A prepared sprite of the layer at the display scale, tinted with color
  // (null: untinted) at opacity; usable once the window's preparation pass
  // ran (at once when nothing needs preparing). Owned by the window.
  virtual const CSpriteBlit* requestSprite(const CImageLayerData* layer, const CColor* color,
                                           bool ignoreColorOpacity, double opacity, double displayScale) = 0;
  // Fills every sprite requested since the last call, with at most
  // maxThreads worker threads beside the caller (a paint calls it after its
  // views prepared). Sinks that serve sprites at once have nothing to do.
  virtual void prepareSprites(int32_t maxThreads) { (void)maxThreads; }
  // The window's clock in seconds.
  virtual double getClock() const = 0;
  // The pointer in window pixels; false when the window is not open.
  virtual bool getPointer(double& x, double& y) const = 0;
  // Hides (false) or shows (true) the cursor; returns false for a show
  // without a hide.
  virtual bool showCursor(bool show) = 0;
  // Drag trackers told of every move the program makes ("move-mouse-cursor",
  // "wrap-around-mouse-cursor"), after the pointer has its new position and
  // before any later motion arrives. Not owned; a listed one is not added twice.
  virtual void addPointerHandler(CHIDInfoUpdateHandler* handler) = 0;
  virtual void removePointerHandler(CHIDInfoUpdateHandler* handler) = 0;
  // Opens the popup made from the run-time template tag for opener, with
  // params as its attributes ("window-x", "window-y": points from the
  // opener's window origin); name receives the popup window's name.
  [[nodiscard]] virtual CError* openPopup(CObject* opener, const CString& tag, const CAttrMap& params, CString& name) = 0;
  [[nodiscard]] virtual CError* closePopup(const CString& name) = 0;
  // Runs an event on the view's window: "close-window", "minimize-window",
  // "popup-close", "focus-lost", "content-ready", "update-window-bounds",
  // "move-mouse-cursor" (window pixels / pixel ratio, from the window's
  // origin), "wrap-around-mouse-cursor" and the like.
  [[nodiscard]] virtual CError* runWindowEvent(const CString& event, CAttrMap& data) = 0;
  // False while redraw requests have no window to reach (views then queue
  // none).
  virtual bool isWindowReady() const { return true; }
  // The window's screen position in points, read anew from the native
  // window; false (x, y untouched) while the window is not open.
  virtual bool getWindowOrigin(double& x, double& y) {
    (void)x;
    (void)y;
    return false;
  }

protected:
  ~IViewWindowSink() = default;
};

} // namespace orv
