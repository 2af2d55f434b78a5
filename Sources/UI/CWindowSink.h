#pragma once

#include <cstdint>

#include "Core/COrvMemAllocator.h"
#include "Other/CSpriteBlit.h"
#include "UI/CSectorMap.h"
#include "UI/IViewWindowSink.h"

namespace orv {

class CView;
class CWindowSharedData;

// The window seam of a root view that was given none, made by its window
// renderer: it owns the window's sector map and finds the shared data
// ("ui.window-shared-data") and the renderer (the root view's "window") by
// name on each use. Sector calls go to the map, window events to the
// renderer ("move-mouse-cursor" from the window's origin, as the renderer
// takes screen points). Sprites are request records of the shared data's
// image preparation, filled by prepareSprites at the latest. The clock, the pointer
// (in window pixels while the window is open) and the cursor are the shared
// data's; popups go to its openWindow, "window-x"/"-y" from the window's
// origin. Until the window is open, invalidation queues nothing.
class CWindowSink final : public IViewWindowSink, public COrvMemAllocator {
public:
  // What the sink asks of the window that made it.
  class IOwner {
  public:
    // The window's origin in screen points; false while it is not open.
    virtual bool getWindowOrigin(double& x, double& y) const = 0;
    // The same after reading the native window's position anew.
    virtual bool refreshWindowOrigin(double& x, double& y) = 0;

  protected:
    ~IOwner() = default;
  };

  CWindowSink(CView* root, IOwner* owner) noexcept : root(root), owner(owner) {}
  virtual ~CWindowSink();
  CWindowSink(const CWindowSink&) = delete;
  CWindowSink& operator=(const CWindowSink&) = delete;

  // The window renderer the root view's "window" names; null when none.
  CObject* getRenderer() const;
  CWindowSharedData* getSharedData() const;
  CSectorMap* getSectorMap() noexcept { return &sectorMap; }

  void makeSectorMap(double scale, int32_t sectorWidth, int32_t sectorHeight) override;
  void updateViewRect(CObject* view, const CIntRect& oldRect, const CIntRect& newRect) override;
  void removeView(CObject* view, const CIntRect& rect) override;
  void dropView(CObject* view, const CIntRect& rect) override;
  const CSpriteBlit* requestSprite(const CImageLayerData* layer, const CColor* color, bool ignoreColorOpacity,
                                   double opacity, double displayScale) override;
  void prepareSprites(int32_t maxThreads) override;
  double getClock() const override;
  bool getPointer(double& x, double& y) const override;
  bool showCursor(bool show) override;
  // The input state's handler list, told by the window of program moves.
  void addPointerHandler(CHIDInfoUpdateHandler* handler) override;
  void removePointerHandler(CHIDInfoUpdateHandler* handler) override;
  [[nodiscard]] CError* openPopup(CObject* opener, const CString& tag, const CAttrMap& params,
                                  CString& name) override;
  [[nodiscard]] CError* closePopup(const CString& name) override;
  [[nodiscard]] CError* runWindowEvent(const CString& event, CAttrMap& data) override;
  bool isWindowReady() const override;
  bool getWindowOrigin(double& x, double& y) override;

private:
  CView* root;
  IOwner* owner;
  CSectorMap sectorMap;
};

} // namespace orv
