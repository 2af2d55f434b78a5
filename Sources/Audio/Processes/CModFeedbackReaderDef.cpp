#include "Audio/Processes/CModFeedbackReaderDef.h"

#include "Core/CError.h"

namespace orv {

CModFeedbackReaderDef::~CModFeedbackReaderDef() = default;

CError* CModFeedbackReaderDef::init() {
  if (CError* error = CAudioProcessDefBase::init())
    return ORV_ERROR(error);
  id = getAttrString("id");
  return nullptr;
}

} // namespace orv
