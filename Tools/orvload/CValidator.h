#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CHostModule.h"

namespace orvload {

// The checks a validator makes of every plug-in, run on a loaded module:
// the factory, bus and arrangement consistency, parameter information,
// processing silence and random parameter changes at random offsets in 32
// and 64 bits and at several block sizes, suspend and resume between blocks,
// state round trips before and after processing (with streams that move a
// few bytes per call, fail or end early), termination with every reference
// given back, and two instances at once that keep apart. Each check adds one result; a failed check says why.
class CValidator {
public:
  struct CResult {
    std::string name;
    bool ok;
    std::string detail;
  };

  explicit CValidator(CHostModule& module, uint32_t seed = 1) noexcept : module(module), seed(seed) {}

  // Runs every check; true when all passed. The module stays loaded.
  bool run();
  const std::vector<CResult>& results() const noexcept { return checks; }
  int failures() const noexcept;

private:
  class CRun;
  void note(const std::string& name, bool ok, const std::string& detail = "");
  void checkFactory();
  void checkInstancesApart();

  CHostModule& module;
  uint32_t seed;
  std::vector<CResult> checks;
};

} // namespace orvload
