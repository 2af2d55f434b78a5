#include "UI/CVizListener.h"


namespace orv {

CVizListener::~CVizListener() {
  if (vizHost != nullptr)
    vizHost->removeListener(this);
}

} // namespace orv
