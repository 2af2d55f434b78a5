#include "UI/CViewAreaGraph.h"

#include "Core/CError.h"
#include "UI/CView.h"
#include "UI/CViewArea.h"
#include "UI/IViewWindowSink.h"

namespace orv {

namespace {

void removeFrom(CArray<CViewArea*>& list, CViewArea* area) noexcept {
  const int32_t index = list.indexOf(area);
  if (index >= 0)
    list.removeAt(index);
}

} // namespace

void CViewAreaGraph::queueChanged(CViewArea* area) {
  if (area == nullptr || area->isQueuedChanged)
    return;
  area->isQueuedChanged = true;
  changed.add(area);
}

void CViewAreaGraph::queueMeasure(CViewArea* area) {
  if (area == nullptr || area->isQueuedMeasure)
    return;
  area->isQueuedMeasure = true;
  measures.add(area);
}

void CViewAreaGraph::queueRedraw(CViewArea* area) {
  if (area == nullptr || area->isQueuedRedraw)
    return;
  area->isQueuedRedraw = true;
  redraws.add(area);
}

void CViewAreaGraph::forget(CViewArea* area) noexcept {
  removeFrom(changed, area);
  removeFrom(measures, area);
  removeFrom(redraws, area);
  area->isQueuedChanged = area->isQueuedMeasure = area->isQueuedRedraw = false;
}

void CViewAreaGraph::takeRedrawList(CArray<CViewArea*>& out) {
  out = static_cast<CArray<CViewArea*>&&>(redraws);
  redraws.clear();
  for (CViewArea* area : out)
    area->isQueuedRedraw = false;
}

CError* CViewAreaGraph::update() {
  while (!measures.isEmpty()) {
    CViewArea* area = measures[0];
    measures.removeAt(0);
    area->isQueuedMeasure = false;
    if (CError* err = area->getView()->updateContentSize())
      return ORV_ERROR(err, area->getView()->getFullName());
    queueChanged(area);
  }
  while (!changed.isEmpty()) {
    CViewArea* area = changed[0];
    changed.removeAt(0);
    area->isQueuedChanged = false;
    if (CError* err = placeSubtree(area->getView()))
      return ORV_ERROR(err);
  }
  return nullptr;
}

CError* CViewAreaGraph::placeSubtree(CView* view) {
  CViewArea& area = view->getArea();
  const CViewRect& full = area.getRect();
  CView* parent = view->getParentView();
  const CViewRect bounds = parent != nullptr && view != rootView ? parent->getArea().getClip() : full;
  const CIntRect oldPixels = area.getPixelRect();
  const bool wasPlaced = area.isPlaced();
  area.place(CViewRect::intersect(full, bounds), CViewRect::intersect(full.widened(area.spread), bounds));
  if (IViewWindowSink* sink = view->getSink(); sink != nullptr && (!wasPlaced || !(oldPixels == area.getPixelRect())))
    sink->updateViewRect(view, oldPixels, area.getPixelRect());
  if (CError* err = view->handleViewAreaUpdate(full, area.getVisible()))
    return ORV_ERROR(err, view->getFullName());
  queueRedraw(&area);
  for (int32_t i = 0; i < view->getChildCount(); ++i) {
    auto* child = dynamic_cast<CView*>(view->getChild(i));
    if (child != nullptr && !child->isRootView()) {
      removeFrom(changed, &child->getArea());
      child->getArea().isQueuedChanged = false;
      if (CError* err = placeSubtree(child))
        return ORV_ERROR(err);
    }
  }
  return nullptr;
}

} // namespace orv
