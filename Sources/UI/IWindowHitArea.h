#pragma once

namespace orv {

class CSectorMap;

// What the window shared data asks of an open window to find the view
// under the mouse: where the window lies on the screen and the sector map
// it paints through. A window renderer offers it once its window is open.
class IWindowHitArea {
public:
  // The window's frame in global screen points; false when it is not open.
  virtual bool getScreenFrame(double& x, double& y, double& width, double& height) = 0;
  // The map of the window's views; null without one.
  virtual CSectorMap* getHitSectorMap() = 0;

protected:
  ~IWindowHitArea() = default;
};

} // namespace orv
