#include "Audio/Processes/CModFeedbackWriter.h"

#include "Audio/Processes/CModFeedbackWriterDef.h"

namespace orv {

CAudioProcessBase* CModFeedbackWriterDef::newProcess() const { return new CModFeedbackWriter(); }

CModFeedbackWriter::~CModFeedbackWriter() = default;

} // namespace orv
