#pragma once

#include "Core/CObject.h"
#include "Core/CStringArray.h"

namespace orv {

class CAudioParamFilter;
class CError;

// The data-set description of a parameter filter: the names of its source
// ("src") and destination ("dst") parameters, relative to the process that
// creates the filter. Each kind's definition makes filters of its kind; the
// filters read the kind's own attributes from the definition.
class CAudioParamFilterDef : public CObject {
public:
  CAudioParamFilterDef() noexcept = default;
  ~CAudioParamFilterDef() override;

  // Splits "src" and "dst" at ","; empty pieces are dropped, blanks kept.
  // Either list empty fails.
  [[nodiscard]] CError* init() override;

  // A new, uninitialised filter of the definition's kind, or null.
  virtual CAudioParamFilter* newFilter() const = 0;

  const CStringArray& getSrcNames() const noexcept { return srcNames; }
  const CStringArray& getDstNames() const noexcept { return dstNames; }

protected:
  CStringArray srcNames;
  CStringArray dstNames;
};

} // namespace orv
