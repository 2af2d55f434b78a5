#pragma once

#include <cstdint>

namespace orv {

// The host side that deferred parameter reports are delivered to.
class CAudioExtParamHostBridge {
public:
  virtual ~CAudioExtParamHostBridge() = default;
  virtual void setHostParamValue(int32_t hostIndex, double normalized) = 0;
};

} // namespace orv
