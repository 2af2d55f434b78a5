#pragma once

#include "Core/CCheckedObject.h"

namespace orv {

// Receives every log line when installed as orv::console (tests install one;
// the product installs none). addText is called outside the log mutex, from
// whichever thread logs, so an implementation guards its own state.
class CConsole : public CCheckedObject {
public:
  virtual ~CConsole();
  // Forget the lines shown so far (orv::logClear).
  virtual void clear() = 0;
  // One log text, 8-bit, without its line feed.
  virtual void addText(const char* text) = 0;
};

// The installed console, or null. Install before other threads log.
extern CConsole* console;

} // namespace orv
