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

CError* CViewAreaGraph::runMeasures() {
  while (!measures.isEmpty()) {
    CViewArea* area = measures[0];
    measures.removeAt(0);
    area->isQueuedMeasure = false;
    if (CError* err = area->getOwner()->measureArea())
      return ORV_ERROR(err);
    queueChanged(area);
  }
  return nullptr;
}

CError* CViewAreaGraph::update() {
  ORV_ASSERT_MAIN_THREAD();
  // A placement may queue more (a size set in handleViewAreaUpdate, a
  // measure after a scale change); a few rounds settle it, a view that
  // keeps changing waits for the next update.
  for (int32_t round = 0; round < kMaxRounds && (!changed.isEmpty() || !measures.isEmpty()); ++round) {
    if (CError* err = runMeasures())
      return ORV_ERROR(err);
    CArray<CViewArea*> roots;
    for (CViewArea* area : changed) {
      area->isQueuedChanged = false;
      CViewArea* root = area->getOwner()->remeasure();
      if (roots.indexOf(root) < 0)
        roots.add(root);
    }
    changed.clear();
    for (CViewArea* root : roots) {
      if (hasAncestorIn(root, roots))
        continue;
      if (CError* err = root->getOwner()->placeArea())
        return ORV_ERROR(err);
    }
  }
  return nullptr;
}

bool CViewAreaGraph::hasAncestorIn(const CViewArea* area, const CArray<CViewArea*>& list) noexcept {
  for (const CViewArea* a = area->getOwner()->getParentArea(); a != nullptr; a = a->getOwner()->getParentArea())
    if (list.indexOf(const_cast<CViewArea*>(a)) >= 0)
      return true;
  return false;
}

} // namespace orv
