#include "UI/CView.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CViewColorSlot.h"
#include "UI/IViewWindowSink.h"

namespace orv {

CView::CView() noexcept : ownColors(makeOwned<CViewColorSlot>()) {}

CView::~CView() = default;

CError* CView::init() {
  if (CError* err = CViewBasePlacement::init())
    return ORV_ERROR(err, getFullName());
  layers.clear();
  layers.add(CViewPaintLayer{});
  layers.add(CViewPaintLayer{});
  layers[0].parent = layers[1].parent = -1;
  if (ownColors->getTable().count() == 0)
    ownColors->getTable().setSlotName(0, CString());
  isWindowDraggable = getAttrBool("is-window-draggable");
  resolveSharedColor();
  // A root view starts its window's sectors afresh.
  if (IViewWindowSink* s = getSink(); s != nullptr && isRootView())
    s->makeSectorMap(kSectorMapScale, kSectorWidth, kSectorHeight);
  return nullptr;
}

CError* CView::postInit() {
  if (CError* err = CViewBasePlacement::postInit())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CView::initChilds() {
  if (CError* err = CViewBasePlacement::initChilds())
    return ORV_ERROR(err, getFullName());
  // A placed view takes its rectangle from its parent's arrangement.
  if (!isRootView() && area.placement != CViewArea::EPlacement::None)
    if (CViewAreaGraph* graph = getAreaGraph())
      graph->queueChanged(&area);
  if (isRootView()) {
    getAreaGraph()->queueChanged(&area);
    if (CError* err = updateLayout())
      return ORV_ERROR(err, getFullName());
    if (IViewWindowSink* s = getSink()) {
      CAttrMap none;
      if (CError* err = s->runWindowEvent(CString("content-ready"), none))
        return ORV_ERROR(err, getFullName());
    }
  }
  if (CError* err = sendEvent(CString("view-ready"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CView::detach() {
  if (IViewWindowSink* s = getSink(); s != nullptr && area.isPlaced())
    s->removeView(this, area.getPixelRect());
  if (CViewAreaGraph* graph = getAreaGraph())
    graph->forget(&area);
  layers.clear();
  CViewBasePlacement::detach();
}

bool CView::runPrepareDraw() {
  ORV_ASSERT_MAIN_THREAD();
  bool running = false;
  logAndRelease(updateStateAnimations(running));
  resolveAndPrepareDraw();
  ++preparedPaint;
  return lastPrepareResult;
}

void CView::resolveAndPrepareDraw() {
  resolveColors();
  isPreparing = true;
  lastPrepareResult = prepareDraw();
  isPreparing = false;
}

CError* CView::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (layers.count() < 2)
    return nullptr;
  const bool changed = !(full == lastFull);
  lastFull = full;
  layers[0].rect = full.toPixels();
  layers[0].clipped = area.getClip().toPixels();
  layers[0].clipped = CIntRect::intersect(layers[0].rect, layers[0].clipped);
  layers[1].rect = full.widened(area.spread).toPixels();
  layers[1].clipped = CIntRect::intersect(layers[1].rect, visible.toPixels());
  if (changed && reportsAreaUpdates) {
    if (CError* err = sendEvent(CString("view-area-update"), false))
      return ORV_ERROR(err, getFullName());
  }
  if (area.isScrollable) {
    if (CError* err = fireUpdateScroller())
      return ORV_ERROR(err, getFullName());
  }
  if (changed && isRootView()) {
    if (IViewWindowSink* s = getSink()) {
      CAttrMap none;
      if (CError* err = s->runWindowEvent(CString("update-window-bounds"), none))
        return ORV_ERROR(err, getFullName());
    }
  }
  return nullptr;
}

CError* CView::fireUpdateScroller() {
  if (CError* err = sendEvent(CString("update-scroller"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CView::onRequestViewAreaUpdates() {
  reportsAreaUpdates = true;
  return nullptr;
}

CObject* CView::create() {
  return new CView();
}

void CView::registerEvents(CClassInfo* info) {
  CViewBasePlacement::registerEvents(info);
  ORV_BIND_ATTR(info, "color", CView, attrColor);
  ORV_BIND_EVENT(info, "close-window", CView, onCloseWindow);
  ORV_BIND_EVENT(info, "minimize-window", CView, onMinimizeWindow);
  ORV_BIND_EVENT(info, "request-view-area-updates", CView, onRequestViewAreaUpdates);
  ORV_BIND_EVENT_DATA(info, "popup-closed", CView, onPopupClosed);
  ORV_BIND_EVENT_DATA(info, "popup-created", CView, onPopupCreated);
  ORV_BIND_EVENT_DATA(info, "popup-result", CView, onPopupResult);
  ORV_BIND_EVENT_DATA(info, "popup-toggle", CView, openPopup);
  ORV_BIND_EVENT_DATA(info, "pre-close-window", CView, closeWindow);
}

} // namespace orv
