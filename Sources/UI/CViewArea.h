#pragma once

#include <cstdint>

#include "Core/CString.h"
#include "UI/CViewBorder.h"
#include "UI/CViewRect.h"

namespace orv {

class IViewAreaOwner;

// A view's placement record. The layout's inputs (placement, sizes, min
// sizes, borders, compact size, unclip level) and what an update computed:
// the full rectangle and the visible (clip) one in window pixels, the
// measured compact size, the scroll variables of a scrollable area and, for
// a root view, the window's scale record. Sizes given in units are scaled
// by the window's total scale f; borders are stored already scaled. An
// area without a placement keeps the rectangle setRect gave it.
class CViewArea {
public:
  enum class EPlacement : uint8_t { None, Left, Right, Top, Bottom, Full, Overlay, WindowOverlay, Match, ScrollerH, ScrollerV };
  // "width" or "height": absent, units, "N%" of the parent's inner size,
  // "compact", or "compact N%" (the smaller of the two); Pixels is what
  // setWidthPixels/setHeightPixels give (window pixels, already scaled).
  struct CSize {
    enum class EKind : uint8_t { Auto, Units, Percent, Compact, CompactPercent, Pixels };
    // A size that does not depend on the parent or the content.
    bool isFixed() const noexcept { return kind == EKind::Units || kind == EKind::Pixels; }
    EKind kind = EKind::Auto;
    double value = 0.0;
    friend bool operator==(const CSize&, const CSize&) = default;
  };
  // False for a name the layout does not know.
  static bool parsePlacement(const CString& text, EPlacement& out) noexcept;
  // False for malformed or non-finite text; out is then unchanged.
  static bool parseSize(const CString& text, CSize& out) noexcept;
  // An offset: a finite number, optionally followed by "%". False (out
  // unchanged) otherwise.
  static bool parseOffset(const CString& text, double& out, bool& percent) noexcept;
  // The size in pixels: basis is the parent's inner extent, compact the
  // measured compact size, fallback what an absent size gives.
  static double resolveSize(const CSize& size, double basis, double compact, double fallback, double minimum,
                            double scale) noexcept;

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
  // Window pixels, already scaled; the area is queued and the view moves at
  // the next layout update. A value that is not finite is refused (false)
  // and the old one kept; a negative size counts as 0.
  bool setWidthPixels(double w) noexcept;
  bool setHeightPixels(double h) noexcept;
  // For an overlay or window-overlay its position in the parent or window;
  // negative values are allowed.
  bool setOuterBorderLeft(double v) noexcept;
  bool setOuterBorderTop(double v) noexcept;
  // Called by the layout update with what it computed.
  void place(const CViewRect& newClip, const CViewRect& newVisible) noexcept;

  bool isShown() const noexcept { return shown; }
  void setShown(bool s) noexcept { shown = s; }
  // True once a layout update placed the area.
  bool isPlaced() const noexcept { return placed; }

  const CScale& getScale() const noexcept { return scale; }
  // The window's two scale variables (root view).
  void setScale(double total, double pixelRatio) noexcept;

  // The record of a window of backing factor e at visual scale v: f = e·v.
  static CScale makeScale(double visualScale, double backingFactor) noexcept;

  EPlacement placement = EPlacement::None;
  CSize width;
  CSize height;
  // Floors in units.
  double minWidth = 0.0;
  double minHeight = 0.0;
  // 0: every ancestor clips; -1: only the window; k > 0: the first k
  // ancestors do not clip.
  int32_t unclipLevel = 0;
  // The compact size the last measure found, in pixels.
  double measuredWidth = 0.0;
  double measuredHeight = 0.0;
  CViewBorder outerBorder;
  CViewBorder innerBorder;
  // Window pixels added on each side of paint layer 1.
  double spread = 0.0;
  // Scrolling. On a scrollable area "offset-x/-y" is the scroll position
  // (0 to 1 - ratio, pulled back by each update) and "ratio-x/-y" the
  // visible part of the content, visible / content (1 when the content
  // fits or is at most 1 % larger), never below "min-ratio-x/-y"; the
  // children lie at -offset x content. On any other area the offsets shift
  // the view, in units or, with offsetPercent, in % of its own size.
  bool isScrollable = false;
  double offsetX = 0.0;
  double offsetY = 0.0;
  bool offsetXPercent = false;
  bool offsetYPercent = false;
  double ratioX = 1.0;
  double ratioY = 1.0;
  static constexpr double kMinRatio = 0.0001;
  double minRatioX = kMinRatio;
  double minRatioY = kMinRatio;
  // Whether the scroll variables (offsets, ratios, min ratios) exist.
  bool hasScrollVariables() const noexcept { return isScrollable; }
  // The ratios from the visible (clip) size and the measured content,
  // then the offsets pulled back into range. A content of 0 (nothing
  // measured) keeps the ratio the view set.
  void updateScrollRatios() noexcept;
  // The content extent the offsets scroll over, in pixels.
  double contentWidth() const noexcept;
  double contentHeight() const noexcept;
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
