#pragma once

#include <cstdint>

#include "UI/CViewBorder.h"
#include "UI/CViewRect.h"

namespace orv {

class IViewAreaOwner;

// A view's placement record, read after a layout update: the full rectangle
// and the visible (clip) one in window pixels, the borders, "spread", the
// scroll variables of a scrollable area and, for a root view, the window's
// scale record. This is the fixed-rectangle stand-in of the layout: the
// rectangle is what setRect (or the size setters) gave it; the layout
// proper replaces how it is computed, not what callers read.
class CViewArea {
public:
  // The window's scales: pixel ratio e (points to pixels) and total scale f
  // (units to pixels), with their reciprocals.
  struct CScale {
    double pixelRatio = 1.0;
    double invPixelRatio = 1.0;
    double total = 1.0;
    double invTotal = 1.0;
  };

  explicit CViewArea(IViewAreaOwner* owner) noexcept : owner(owner) {}
  CViewArea(const CViewArea&) = delete;
  CViewArea& operator=(const CViewArea&) = delete;

  IViewAreaOwner* getOwner() const noexcept { return owner; }
  const CViewRect& getRect() const noexcept { return rect; }
  const CViewRect& getClip() const noexcept { return clip; }
  const CViewRect& getVisible() const noexcept { return visible; }
  // The full rectangle in whole pixels, as the sector map knows it.
  const CIntRect& getPixelRect() const noexcept { return pixelRect; }
  // Sets the rectangle; the next layout update places the view.
  void setRect(const CViewRect& r) noexcept;
  void setWidthPixels(double w) noexcept;
  void setHeightPixels(double h) noexcept;
  void setOuterBorderLeft(double v) noexcept;
  void setOuterBorderTop(double v) noexcept;
  // Called by the layout update with what it computed.
  void place(const CViewRect& newClip, const CViewRect& newVisible) noexcept;

  bool isShown() const noexcept { return shown; }
  void setShown(bool s) noexcept { shown = s; }
  // True once a layout update placed the area.
  bool isPlaced() const noexcept { return placed; }

  const CScale& getScale() const noexcept { return scale; }
  // The window's two scale variables (root view).
  void setScale(double total, double pixelRatio) noexcept;

  CViewBorder outerBorder;
  CViewBorder innerBorder;
  // Window pixels added on each side of paint layer 1.
  double spread = 0.0;
  bool isScrollable = false;
  double offsetX = 0.0;
  double offsetY = 0.0;
  double ratioX = 1.0;
  double ratioY = 1.0;
  double minRatioX = 0.0001;
  double minRatioY = 0.0001;
  double compactWidth = 0.0;
  double compactHeight = 0.0;

  // Queue marks, kept by CViewAreaGraph.
  bool isQueuedChanged = false;
  bool isQueuedMeasure = false;
  bool isQueuedRedraw = false;

private:
  IViewAreaOwner* owner;
  CViewRect rect;
  CViewRect clip;
  CViewRect visible;
  CIntRect pixelRect;
  CScale scale;
  bool shown = true;
  bool placed = false;
};

} // namespace orv
