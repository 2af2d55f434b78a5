#include "UI/Controls/CWinDrag.h"

#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CWinDrag::create() {
  return CControlCreator<CWinDrag>::create();
}

} // namespace orv
