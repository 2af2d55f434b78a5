#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Other/CLinearBitmap.h"
#include "UI/CPaintContext.h"
#include "UI/CPreparedImage.h"
#include "UI/CViewBasePlacement.h"
#include "UI/CViewPaintLayer.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CColor;
class CDynamicPalette;
class CError;
class CImageLayer;
class CImageLayerData;
class CImageSetObject;
class CSector;
class CSpriteBlit;
class CViewColorSlot;

// "ui:view" (also "ui:multichange-display-item"): the base of every
// visible object, the last level of the view chain. It keeps the paint
// layers (0 the view's area, 1 the area widened by "spread", both made by
// init and set by each area update), draws through them with the helpers
// below, prepares image-set frames tinted by its colour record, and answers
// the window events: popups, closing, minimising. The class table is fixed
// (CViewClassTable lists it).
//
// Two passes draw a view: prepareDraw on the main thread works out what to
// draw and requests its sprites; paint, on the render threads, only blits
// what was prepared into one sector. The source is split by concern:
// CView.cpp (lifecycle, areas, class table), CViewPaint.cpp (layers, fills,
// images, colours) and CViewPopups.cpp (popups, window events, pointer).
class CView : public CViewBasePlacement {
public:
  CView() noexcept;
  ~CView() override;

  // The base steps, which a derived view runs first (detach last).
  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* postInit() override;
  [[nodiscard]] CError* initChilds() override;
  void detach() override;

  // false: nothing to paint this time. The base has something.
  virtual bool prepareDraw() { return true; }
  virtual void paint(const CPaintContext& context) { (void)context; }
  // Once per paint: moves the state transitions, resolves the colours and
  // runs prepareDraw (no redraw requests meanwhile).
  bool runPrepareDraw();
  bool getLastPrepareResult() const noexcept { return lastPrepareResult; }
  // The render pass's preparation, once per paint numbered paint: the
  // prepared-paint number is -1 meanwhile and the colour state (unless
  // shared) is set first; the result of earlier in the same paint is
  // returned as it was (CViewSectorPaint.cpp).
  bool prepareForPaint(int32_t paint);
  // Paints into the sector's target within its clip; below kLayerOpacity
  // through the sector's layer bitmap laid back at the opacity. Any render
  // thread: reads the view, writes only the sector.
  void paintInSector(CSector& sector);
  bool needsLayerBitmap() const noexcept;
  static constexpr double kLayerOpacity = 0.995;
  // Dynamic views, and any view whose "morph-duration" cross-fade ran when
  // it was prepared for the paint: the render pass paints them on every
  // paint and caches nothing of them. Any render thread (it reads what the
  // preparation stored, not the clock).
  bool countsAsDynamic() const noexcept { return isDynamic() || morphRunning; }

  CView* getParentView() const noexcept { return static_cast<CView*>(parentView); }
  CView* getRootView() const noexcept { return static_cast<CView*>(rootView); }
  CView* getWindowOwner() const noexcept { return static_cast<CView*>(rootView); }

  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  [[nodiscard]] CError* updateContentSize() override { return nullptr; }
  [[nodiscard]] CError* fireUpdateScroller();

  // --- paint layers (window pixels)
  // A zeroed layer clipped by parent; its index (2 or more).
  int32_t addPaintLayer(int32_t parent = 0);
  int32_t getPaintLayerCount() const noexcept { return layers.count(); }
  const CViewPaintLayer* getPaintLayer(int32_t index) const noexcept;
  // Layers 2 and up: the rectangle relative to the area's origin, each edge
  // snapped (1/128 pixel, then whole pixels), clipped by the parent layer.
  void setPaintLayerRect(int32_t index, double x, double y, double width, double height);
  void setPaintLayerOpaque(int32_t index, const CIntRect& rect);
  // The layer's clipped rectangle in the sector's coordinates, within its clip.
  bool clipRectToSector(int32_t index, const CPaintContext& context, CIntRect& out) const;
  // The layer's opaque rectangle in the sector's coordinates, not clipped.
  bool getOpaqueOffset(int32_t index, const CPaintContext& context, CIntRect& out) const;
  // Fills the layer (layer 1: the sector's clip) with the ramp entry at
  // opacity times the draw opacity; disabled views fill in the disabled colour.
  void fillPaintLayer(const CPaintContext& context, int32_t index, const CColor* color, int32_t entry = 255,
                      double opacity = 1.0);
  // XORs the layer's pixels with 255, 255, 64, 255 (the selection look).
  void invertPaintLayer(const CPaintContext& context, int32_t index);
  // A horizontal or vertical one-pixel line between two window pixels,
  // either order; anything else draws nothing.
  void drawTickLine(const CPaintContext& context, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    const CColor* color, int32_t entry, double opacity);
  // White at alpha 64 over the layer.
  void drawDebugArea(const CPaintContext& context, int32_t index);

  // --- images ("image-set", "image-set-range")
  CImageSetObject* getImageSetObject() const;
  // The first image of "image-set-range" (0 without one).
  int32_t getRangeOffset() const;
  // The frame's first layer and its drawn size (display scale when scaled);
  // null and 0 x 0 when there is no such frame.
  const CImageLayer* getImageSetFrame(int32_t frame, bool addRangeOffset, int32_t& width, int32_t& height,
                                      bool scaled = true) const;
  const CImageLayer* getImageSetFrameSize(int32_t frame, bool addRangeOffset, int32_t& width, int32_t& height,
                                          bool scaled = true) const {
    return getImageSetFrame(frame, addRangeOffset, width, height, scaled);
  }
  // The frame's position in the layer's unclipped rectangle: -1 left/top,
  // 0 centred (half the free space, rounded half away from zero), 1
  // right/bottom. Layer 0 logs "getAlignedImageCoords CLIP 0". x and y stay
  // as they were when there is no frame.
  bool getAlignedImageCoords(int32_t frame, bool addRangeOffset, int32_t alignH, int32_t alignV, int32_t layer,
                             int32_t& x, int32_t& y) const;
  // One sprite of the layer at the display scale, through the window; in the
  // disabled look the disabled colour (text or image) replaces color.
  void requestImagePrepare(const CSpriteBlit*& out, const CImageLayerData* layer, const CColor* color,
                           bool isText, bool ignoreColorOpacity, double opacity);
  // Sprites of every layer of the frame, each tinted by the colour slot of
  // its layer in the current colour state (at full opacity whatever the
  // colour's with ignoreColorOpacity); false (out empty) without a frame.
  bool prepareImageFrame(CPreparedImage& out, int32_t frame, bool addRangeOffset = true, bool scaled = true,
                         bool ignoreColorOpacity = false);
  bool prepareImageSetFrame(CPreparedImage& out, int32_t frame, bool addRangeOffset = true, bool scaled = true,
                            bool ignoreColorOpacity = false) {
    return prepareImageFrame(out, frame, addRangeOffset, scaled, ignoreColorOpacity);
  }
  // Blits the prepared sprites at window position x, y inside the layer
  // (clipped to the sector); tiling repeats them over the whole clip, the
  // tiles aligned on the position.
  void drawImageFrame(const CPaintContext& context, const CPreparedImage& image, int32_t x, int32_t y,
                      int32_t layer, bool tileX = false, bool tileY = false) const;
  void drawPreparedImage(const CPaintContext& context, const CPreparedImage& image, int32_t x, int32_t y,
                         int32_t layer, bool tileX = false, bool tileY = false) const {
    drawImageFrame(context, image, x, y, layer, tileX, tileY);
  }
  // The colour of the frame's first layer and that layer's ramp entry; null
  // and 0 without a frame.
  CColor* getImageSetBrush(int32_t frame, int32_t& entry);
  // Where tiles of size start so that one covers near: the last position
  // origin + k * size at or before near.
  static int64_t firstTile(int64_t origin, int32_t size, int64_t near) noexcept;

  // --- colours
  CViewColorSlot* getColorSlot() const noexcept;
  // The palette of the view's window ("palette" of the root view, else
  // "ui.palette"); null when there is none.
  CDynamicPalette* findPalette() const;
  // Brings the colour record up to date with the palette.
  void resolveColors();
  // The slot's colour, resolved first.
  CColor* getColor(int32_t index);
  void setColorSlotName(int32_t index, const CString& name);
  void setRawColorSlot(int32_t index, CColor* ramp);
  // The colour state later lookups and image preparations use.
  void setColorState(const CString& name);

  // --- popups and the window
  const CString& getCurrentPopup() const noexcept { return currentPopup; }
  bool isPopupOpen() const noexcept { return popupOpen; }
  // "popup-toggle": closes the open popup (and stops, unless
  // "is-popup-toggle-always-create"), else opens the run-time template
  // "popup-tag" with the data as its attributes.
  [[nodiscard]] virtual CError* openPopup(CAttrMap& data);
  [[nodiscard]] virtual CError* onPopupCreated(CAttrMap& data);
  [[nodiscard]] virtual CError* onPopupClosed(CAttrMap& data);
  // Runs the "popup-result" commands and forwards the result, with "source"
  // = this view, to "popup-result-target"; then closes the popup window. A
  // result whose source is this view, or a forward chain that comes back
  // round, logs "Infinite loop caused by popup-result-target" and stops.
  [[nodiscard]] virtual CError* onPopupResult(CAttrMap& data);
  // "pre-close-window": answers "confirm-close-window" to "window-closer"
  // at once, with the same "queue-id".
  [[nodiscard]] virtual CError* closeWindow(CAttrMap& data);
  [[nodiscard]] virtual CError* onMinimizeWindow();
  [[nodiscard]] virtual CError* onCloseWindow();
  [[nodiscard]] virtual CError* onRequestViewAreaUpdates();
  // Shows the error's text (all lines or the first) in the error popup and
  // consumes it; false when there is none.
  bool reportError(CError* error, const CString& title, bool allLines);
  // "popup-toggle" of the view's "win-error-message-tag"; its error is logged.
  void showErrorPopup(const CString& message, const CString& title, bool copyAllowed);

  // --- pointer and cursor
  // The pointer relative to the view (its inner area when relInner) in
  // window pixels; (-1, -1) and false without an open window; with
  // insideTest, whether it lies inside (0.01 tolerance).
  bool getMousePos(double& x, double& y, bool relInner = false, bool insideTest = true) const;
  bool getPointerPosition(double& x, double& y, bool relInner = false, bool insideTest = true) const {
    return getMousePos(x, y, relInner, insideTest);
  }
  void showCursor(bool show);
  // Window pixels; the window converts them with its origin and pixel ratio.
  void moveMouseCursor(double x, double y);
  // The screen position of the view's window in points, read anew from the
  // native window; (0, 0) while the window is not open.
  void getWindowOrigin(double& x, double& y);

  [[nodiscard]] virtual CError* attrColor(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  // The sector map a root view's init makes.
  static constexpr double kSectorMapScale = 1.0;
  static constexpr int32_t kSectorWidth = 256;
  static constexpr int32_t kSectorHeight = 128;

private:
  // Resolves the colours and runs prepareDraw with redraw requests held,
  // keeping its result.
  void resolveAndPrepareDraw();
  void resolveSharedColor();
  int32_t frameIndex(int32_t frame, bool addRangeOffset) const;
  [[nodiscard]] CError* forwardPopupResult(CAttrMap& data);
  // The event, without data, on the view's window (none: nothing).
  [[nodiscard]] CError* runOwnWindowEvent(const char* event);

  CArray<CViewPaintLayer, 4> layers;
  COwnedPtr<CViewColorSlot> ownColors;
  CViewColorSlot* sharedColors = nullptr;
  CString currentPopup;
  bool popupOpen = false;
  bool reportsAreaUpdates = false;
  bool isWindowDraggable = false;
  CViewRect lastFull;
  // The cross-fade: the window's pixels under the view when its last
  // morphing state change was first painted, and how much of them shows
  // over the new picture this paint (0 to 32768).
  CLinearBitmap morphPicture;
  CIntRect morphRect;
  double morphTakenAt = -1.0;
  int32_t morphAlpha = 0;
  bool morphRunning = false;
  void takeMorphPicture();
  // paintInSector's paint, through the layer bitmap below kLayerOpacity.
  void paintAtOpacity(CSector& sector, const CPaintContext& direct);
};

} // namespace orv
