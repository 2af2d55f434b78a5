#pragma once

#include "Core/CArray.h"

namespace orv {

class CError;
class CViewArea;

// The layout of one window, owned by its root view: the queues of areas to
// re-place and to re-measure, and the redraw list (areas queued for redraw
// since the last collection, each once). update() runs what is queued, in
// rounds: measures (updateContentSize), then places every changed area and
// its subtree, telling the sector map of moved rectangles and each view of
// its new area.
class CViewAreaGraph {
public:
  CViewAreaGraph() noexcept = default;
  CViewAreaGraph(const CViewAreaGraph&) = delete;
  CViewAreaGraph& operator=(const CViewAreaGraph&) = delete;

  void queueChanged(CViewArea* area);
  void queueMeasure(CViewArea* area);
  void queueRedraw(CViewArea* area);
  // Drops the area from every queue (its view is going away).
  void forget(CViewArea* area) noexcept;
  // The area is being placed with its parent's subtree.
  void dropChanged(CViewArea* area) noexcept;
  bool hasPendingUpdate() const noexcept { return !changed.isEmpty() || !measures.isEmpty(); }
  [[nodiscard]] CError* update();
  // Moves the redraw list into out; a new list starts.
  void takeRedrawList(CArray<CViewArea*>& out);

private:
  static constexpr int32_t kMaxRounds = 8;
  [[nodiscard]] CError* runMeasures();
  static bool hasAncestorIn(const CViewArea* area, const CArray<CViewArea*>& list) noexcept;

  CArray<CViewArea*> changed;
  CArray<CViewArea*> measures;
  CArray<CViewArea*> redraws;
};

} // namespace orv
