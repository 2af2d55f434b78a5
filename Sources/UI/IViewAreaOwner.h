#pragma once

namespace orv {

class CError;

// What a window's layout asks of the view that owns an area: to place the
// area with its subtree, and to measure its content. Keeps the layout free
// of the view classes.
class IViewAreaOwner {
public:
  [[nodiscard]] virtual CError* placeArea() = 0;
  [[nodiscard]] virtual CError* measureArea() = 0;

protected:
  ~IViewAreaOwner() = default;
};

} // namespace orv
