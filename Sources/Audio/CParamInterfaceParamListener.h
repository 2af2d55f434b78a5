#pragma once

#include "Core/CCheckedObject.h"

namespace orv {

class CAudioParamChange;
class CError;
class CInputStream;

// What an editor object implements to hear about one parameter through the
// parameter-interface client.
class CParamInterfaceParamListener : public CCheckedObject {
public:
  CParamInterfaceParamListener() noexcept = default;
  virtual ~CParamInterfaceParamListener() = default;
  CParamInterfaceParamListener(const CParamInterfaceParamListener&) = delete;
  CParamInterfaceParamListener& operator=(const CParamInterfaceParamListener&) = delete;

  // Reads a flag and, when it is 1, an information record from in; 0 means
  // the parameter has no information.
  [[nodiscard]] virtual CError* onParamInfo(CInputStream& in) = 0;
  // New values: the defaults row (group 9999) after the information, then
  // whole groups.
  virtual void onParamValue(const CAudioParamChange& change) = 0;
};

} // namespace orv
