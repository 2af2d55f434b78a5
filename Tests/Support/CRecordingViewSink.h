#pragma once

// The recording window sink lives in the library (the headless render uses
// it too); tests name it here as before.

#include "UI/CRecordingViewSink.h"

namespace orv::test {

using orv::CRecordingViewSink;

} // namespace orv::test
