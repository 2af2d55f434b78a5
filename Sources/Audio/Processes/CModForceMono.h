#pragma once

#include <cstdint>

#include "Audio/CAudioProcessBase.h"
#include "Platform/CThreadRole.h"

namespace orv {

// At most two channels of port 0 on, as groups 0 and 1 unless the
// definition keeps the input groups; only the first while "enable" (slot 0,
// default 0) is on.
class CModForceMono : public CAudioProcessBase {
public:
  CModForceMono() = default;
  ~CModForceMono() override;

  [[nodiscard]] CError* init() override;
  void regParams() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;

  bool isMono() const noexcept { return mono; }
  int32_t getOutputCount() const noexcept { return outputCount; }

private:
  void rebuildLayout() noexcept;

  const CSlot* enableSlot = nullptr;
  bool useInputGroups = false;
  bool mono = false;
  int32_t outputCount = 0;
};

} // namespace orv
