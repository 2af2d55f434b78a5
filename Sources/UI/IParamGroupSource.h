#pragma once

#include <cstdint>

namespace orv {

// The current audio group of a group selector, as interface parameters read
// it; the selector announces changes with "group-change" ("index").
class IParamGroupSource {
public:
  virtual ~IParamGroupSource() = default;

  virtual int32_t getActiveGroup() = 0;
};

} // namespace orv
