#pragma once

#include "Audio/CAudioParamFilter.h"

namespace orv {

// Copies every change of group 0 of the source (or of the whole source) into
// groups 0 to "group-count" - 1 of the destination; changes of other groups
// write nothing.
class CAudioParamFilterCopy : public CAudioParamFilter {
public:
  CAudioParamFilterCopy() noexcept = default;
  ~CAudioParamFilterCopy() override;

  // The base checks, then "group-count", which must be a number from 1 to
  // the most groups a parameter has.
  [[nodiscard]] CError* init(CObject* definition, CAudioParamCollector* owner, const CStringArray& srcNames,
               const CStringArray& dstNames) override;
  int32_t getSrcCount() const override { return 1; }
  int32_t getDstCount() const override { return 1; }
  void apply(CParamAccess* src, int32_t srcCount, CParamAccess* dst, int32_t dstCount,
             const CAudioParamChange& change, const CAudioParamChangeContext& context) override;

  int32_t getGroupCount() const noexcept { return groupCount; }

private:
  int32_t groupCount = 0;
};

} // namespace orv
