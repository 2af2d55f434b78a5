#pragma once

namespace orv::plat {

// Where the platform layer's reports go. The layer sits below the core's
// log, so the core installs its log here at start-up
// (CApplication::startLibrary); until a sink is installed, reports go to
// standard error.
class CReport {
public:
  // One line of 8-bit text, without its line feed; called from whichever
  // thread reports.
  using Sink = void (*)(const char* text) noexcept;

  // Replaces the sink (null: standard error); returns the old one.
  static Sink setSink(Sink sink) noexcept;
  static void line(const char* text) noexcept;
};

} // namespace orv::plat
