#include "UI/Controls/CMouseMoveNotifier.h"

#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CMouseMoveNotifier::create() {
  return CControlCreator<CMouseMoveNotifier>::create();
}

} // namespace orv
