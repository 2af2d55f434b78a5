#pragma once

#include "Audio/CAudioErrorBuffer.h"

namespace orv {

class CAudioEnv;
class CAudioParamCollector;
class CAudioVizCollector;
class CPagedTable;

// What every process of one plug-in instance receives at creation: the
// environment, the table of buffer pools and workspaces, the parameter
// collector, the visualisation collector, and the buffer in which errors
// found on the audio thread wait for the main thread.
struct CAudioProcessContext {
  CAudioEnv* env = nullptr;
  CPagedTable* poolTable = nullptr;
  CAudioParamCollector* collector = nullptr;
  CAudioVizCollector* vizCollector = nullptr;
  CAudioErrorBuffer errors;
};

} // namespace orv
