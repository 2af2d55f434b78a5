#pragma once

#include "Audio/CAudioModule.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioVizData;

// A module that measures its input and reports readings to the editor
// instead of producing audio: it sizes its statistics, accumulates them
// over runs of samples, and makes a visualisation record of the current
// reading when it is time to post one.
class CModStatsModule : public CAudioModule {
public:
  CModStatsModule() noexcept = default;
  ~CModStatsModule() override;

  // Sizes and initialises the statistics.
  ORV_REALTIME virtual void setupStats() = 0;
  // Runs the measurement over the current run of samples.
  ORV_REALTIME virtual void accumulateStats() = 0;
  // A new record (one reference) of the current reading, or null.
  ORV_REALTIME virtual CAudioVizData* makeVizData() = 0;
};

} // namespace orv
