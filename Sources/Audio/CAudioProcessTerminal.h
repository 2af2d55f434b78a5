#pragma once

#include "Audio/CAudioModule.h"
#include "Audio/CAudioProcessTerminalBase.h"

namespace orv {

// The terminal of one module kind: its modules are T (a CAudioModule), made
// zeroed. Each module kind's process derives from it.
template <class T>
class CAudioProcessTerminal : public CAudioProcessTerminalBase {
public:
  CAudioProcessTerminal() = default;
  ~CAudioProcessTerminal() override = default;

  ORV_REALTIME CAudioModule* createModule() override { return new T(); }
};

} // namespace orv
