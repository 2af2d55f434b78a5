#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/Processes/CSVFilter.h"
#include "Audio/Processes/CSignalGuard.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One channel of the multi-mode filter: slot 0 the frequency in Hz (1000
// unbound), 1 the resonance (1.0), 2 the drive (0.1), 3 the type (0). The
// first prepare sets the filter without a fade; later ones switch the type
// at once and fade frequency, resonance and drive over 15 ms. A block whose
// output is not finite resets the filter, plays silence and is reported.
class CModMultiModeFilterModule : public CAudioModule {
public:
  CModMultiModeFilterModule() noexcept = default;
  ~CModMultiModeFilterModule() override;

  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  void regParams() override;

  const CSVFilter& getFilter() const noexcept { return filter; }

  CParamSlot frequencySlot;
  CParamSlot resonanceSlot;
  CParamSlot driveSlot;
  CParamSlot typeSlot;

private:
  CSVFilter filter;
  CSignalGuard guard;
};

} // namespace orv
