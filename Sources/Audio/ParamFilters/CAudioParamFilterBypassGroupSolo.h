#pragma once

#include "Audio/CAudioParamFilter.h"

namespace orv {

// The bypass state of the channel groups' solo switches: the destination
// holds 1 while no group of the source has element 0 at 0.5 or more, and 0
// as soon as one has.
class CAudioParamFilterBypassGroupSolo : public CAudioParamFilter {
public:
  CAudioParamFilterBypassGroupSolo() noexcept = default;
  ~CAudioParamFilterBypassGroupSolo() override;

  int32_t getSrcCount() const override { return 1; }
  int32_t getDstCount() const override { return 1; }
  void apply(CParamAccess* src, int32_t srcCount, CParamAccess* dst, int32_t dstCount,
             const CAudioParamChange& change, const CAudioParamChangeContext& context) override;
};

} // namespace orv
