#include "UI/Controls/CSpotlightBase.h"

#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CSpotlightBase::create() {
  return CControlCreator<CSpotlightBase>::create();
}

} // namespace orv
