#include "COptionReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace orvload {

namespace {

std::string number(double x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

} // namespace

bool COptionReader::isOption(const std::string& argument) noexcept {
  return argument.size() >= 2 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9') &&
         argument[1] != '.';
}

bool COptionReader::next(std::string& argument) {
  if (failed() || at >= argc)
    return false;
  argument = argv[at++];
  option = argument;
  return true;
}

void COptionReader::fail(const std::string& why) {
  if (!failed())
    reason = why;
}

bool COptionReader::value(std::string& text) {
  if (failed())
    return false;
  if (at >= argc) {
    fail(option + " wants a value");
    return false;
  }
  text = argv[at++];
  return true;
}

bool COptionReader::text(std::string& out) {
  return value(out);
}

bool COptionReader::integer(int64_t min, int64_t max, int64_t& out) {
  std::string text;
  if (!value(text))
    return false;
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || x < min || x > max) {
    fail(option + " wants a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not \"" +
         text + "\"");
    return false;
  }
  out = int64_t(x);
  return true;
}

bool COptionReader::real(double min, double max, const char* unit, double& out, bool aboveMin) {
  std::string text;
  if (!value(text))
    return false;
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  const bool inRange = aboveMin ? x > min : x >= min;
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(x) || !inRange || x > max) {
    fail(option + " wants " + (aboveMin ? "more than " + number(min) + " up to " : number(min) + " to ") +
         number(max) + (unit[0] != 0 ? " " : "") + unit + ", not \"" + text + "\"");
    return false;
  }
  out = x;
  return true;
}

} // namespace orvload
