#pragma once

#include <cstdint>
#include <string>

namespace orvload {

// Reads one command's arguments in turn: the options, each value checked
// as it is taken (a whole number or a finite real within a range, or any
// text), and the plain arguments between them. The first fault becomes a
// one-line reason and ends the reading, so that the command can stop
// before it touches a file.
class COptionReader {
public:
  COptionReader(int argc, char** argv, int first) noexcept : argc(argc), argv(argv), at(first) {}

  // The next argument; false at the end or once something failed.
  bool next(std::string& argument);
  // The value of the option last read by next: any text; a whole number
  // from min to max; a real from min to max (above min when aboveMin),
  // unit naming what it counts in the reason. False after a fault.
  bool text(std::string& value);
  bool integer(int64_t min, int64_t max, int64_t& value);
  bool real(double min, double max, const char* unit, double& value, bool aboveMin = false);
  // Ends the reading with a reason of the caller's.
  void fail(const std::string& why);

  bool failed() const noexcept { return !reason.empty(); }
  const std::string& error() const noexcept { return reason; }

  // "--x" and "-x" are options; "-" and "-1" are not.
  static bool isOption(const std::string& argument) noexcept;

private:
  bool value(std::string& text);

  int argc;
  char** argv;
  int at;
  std::string option;
  std::string reason;
};

} // namespace orvload
