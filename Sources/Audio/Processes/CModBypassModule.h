#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/CDenormNoise.h"
#include "Platform/CThreadRole.h"

namespace orv {

struct CAudioChannel;

// One channel of a bypass switch. From the strongest rule down:
//   - a solo of another group (slot 1 "group-solo", read for every group,
//     on from 0.5) silences the channel with tiny noise;
//   - bypass on (slot 0 "enable", on from 0.5) hands on the dry buffer of
//     input port 1 (the channel matching this one's input, else the last
//     of its group), or noise when there is no dry link;
//   - else the processed buffer of port 0 is handed on.
class CModBypassModule : public CAudioModule {
public:
  CModBypassModule() noexcept = default;
  ~CModBypassModule() override;

  // Seeds the noise from the process-wide counter.
  ORV_REALTIME void init() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  void regParams() override;

  bool isPassingProcessed() const noexcept { return passProcessed; }
  bool isSilenced() const noexcept { return silenced; }
  bool hasDryInput() const noexcept { return dryInput != nullptr; }

  CParamSlot enableSlot;
  CParamSlot groupSoloSlot;

private:
  // Whether another group is soloed and this one is not.
  ORV_REALTIME bool soloedAway() const noexcept;
  ORV_REALTIME void handOn(const double* buffer) noexcept;

  bool passProcessed = true;
  bool silenced = false;
  CDenormNoise noise;
  // The port 1 channel slot of the dry signal, or null.
  CAudioChannel* const* dryInput = nullptr;
};

} // namespace orv
