#include "UI/CViewAreaGraph.h"

#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CViewArea.h"
#include "UI/IViewAreaOwner.h"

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

void CViewAreaGraph::dropChanged(CViewArea* area) noexcept {
  removeFrom(changed, area);
  area->isQueuedChanged = false;
}

void CViewAreaGraph::takeRedrawList(CArray<CViewArea*>& out) {
  out = static_cast<CArray<CViewArea*>&&>(redraws);
  redraws.clear();
  for (CViewArea* area : out)
    area->isQueuedRedraw = false;
}

CError* CViewAreaGraph::update() {
  ORV_ASSERT_MAIN_THREAD();
  while (!measures.isEmpty()) {
    CViewArea* area = measures[0];
    measures.removeAt(0);
    area->isQueuedMeasure = false;
    if (CError* err = area->getOwner()->measureArea())
      return ORV_ERROR(err);
    queueChanged(area);
  }
  while (!changed.isEmpty()) {
    CViewArea* area = changed[0];
    changed.removeAt(0);
    area->isQueuedChanged = false;
    if (CError* err = area->getOwner()->placeArea())
      return ORV_ERROR(err);
  }
  return nullptr;
}

} // namespace orv
