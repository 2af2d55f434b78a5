#pragma once

#include <cstdint>

namespace orv::vst {

// What the module's Linux entry points do (the exports themselves are in the
// module, see VSTModuleExports.h): ModuleEntry records the host's main
// thread at the outermost call and counts nested calls, and answers false
// when the module is unusable (its start-up failed), so that the host does
// not list a class whose every instance fails. ModuleExit counts down and
// answers true; teardown stays at unload.
class CModuleEntry {
public:
  // ModuleEntry(handle): usable is the module's own verdict. A refused
  // entry is not counted.
  static bool enter(bool usable) noexcept;
  // ModuleExit(): never counts below 0.
  static bool exit() noexcept;
  // Entries not yet matched by an exit.
  static int32_t depth() noexcept;
};

} // namespace orv::vst
