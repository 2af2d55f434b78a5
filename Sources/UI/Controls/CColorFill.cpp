#include "UI/Controls/CColorFill.h"

#include "UI/Controls/CControlCreator.h"

namespace orv {

CObject* CColorFill::create() {
  return CControlCreator<CColorFill>::create();
}

void CColorFill::paint(const CPaintContext& context) {
  fillPaintLayer(context, 0, &fillColor, 255);
}

} // namespace orv
