#include "Audio/Processes/CModFeedbackWriterDef.h"

#include "Core/CError.h"

namespace orv {

CModFeedbackWriterDef::~CModFeedbackWriterDef() = default;

CError* CModFeedbackWriterDef::init() {
  if (CError* error = CAudioProcessDefBase::init())
    return ORV_ERROR(error);
  id = getAttrString("id");
  return nullptr;
}

} // namespace orv
