#pragma once

namespace orv {

class CVizListener;

// What a visualisation listener is registered with: it ends every
// registration of a listener that goes away.
class IVizListenerHost {
public:
  virtual ~IVizListenerHost() = default;
  virtual void removeListener(CVizListener* listener) = 0;
};

} // namespace orv
