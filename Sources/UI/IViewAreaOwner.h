#pragma once

namespace orv {

class CError;
class CViewArea;

// What a window's layout asks of the view that owns an area: to place the
// area with its subtree, to measure its content, to remeasure after a
// change, to queue it, and its parent's area. Keeps the layout free of the view classes.
class IViewAreaOwner {
public:
  // Measures the subtree's compact sizes and those of the ancestors they
  // change; returns the area whose placement must be redone.
  virtual CViewArea* remeasure() = 0;
  // Null for a root view.
  virtual CViewArea* getParentArea() const noexcept = 0;
  [[nodiscard]] virtual CError* placeArea() = 0;
  [[nodiscard]] virtual CError* measureArea() = 0;
  // Queues the area for re-placing at the next layout update (nothing
  // without a layout yet).
  virtual void queueAreaChanged() = 0;

protected:
  ~IViewAreaOwner() = default;
};

} // namespace orv
