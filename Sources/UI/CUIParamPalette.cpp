#include "UI/CUIParamPalette.h"

#include "Core/CByteArray.h"
#include "UI/CUIParam.h"

namespace orv {

CError* CUIParamPalette::getRawValue(CByteArray& out) {
  out = CByteArray();
  if (uiParam != nullptr)
    uiParam->getRawValue(0, 0, out);
  return nullptr;
}

CError* CUIParamPalette::setRawValue(const CByteArray& bytes, int32_t undoFlag) {
  if (uiParam == nullptr)
    return nullptr;
  uiParam->beginEdit(undoFlag, -1);
  uiParam->setRawValue(0, 0, bytes);
  uiParam->endEdit();
  return nullptr;
}

} // namespace orv
