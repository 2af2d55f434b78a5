#include "Audio/Processes/CModFeedbackReader.h"

#include "Audio/Processes/CModFeedbackReaderDef.h"

namespace orv {

CAudioProcessBase* CModFeedbackReaderDef::newProcess() const { return new CModFeedbackReader(); }

CModFeedbackReader::~CModFeedbackReader() = default;

} // namespace orv
