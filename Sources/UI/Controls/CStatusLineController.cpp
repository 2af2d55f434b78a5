#include "UI/Controls/CStatusLineController.h"

#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CStatusLineController::create() {
  return CControlCreator<CStatusLineController>::create();
}

} // namespace orv
