#include "Core/CBench.h"

#include <charconv>
#include <x86intrin.h>

#include "Core/CLog.h"

namespace orv {

namespace {

constinit CBench sCounters[CBench::kCount];

// A fixed-point number right-aligned in width, independent of the C locale.
void appendFixed(CString& out, double value, int width, int precision) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  const int n = r.ec == std::errc() ? int(r.ptr - buffer) : 0;
  for (int i = n; i < width; ++i)
    out.appendChar(' ');
  buffer[n] = 0;
  out += buffer;
}

} // namespace

CBench::~CBench() {
  if (this >= sCounters && this < sCounters + kCount)
    report(int32_t(this - sCounters));
}

CBench& CBench::counter(int32_t i) noexcept { return sCounters[i]; }

uint64_t CBench::now() noexcept { return __rdtsc(); }

CString CBench::reportText(int32_t index) const noexcept {
  const double c = double(calls);
  const double t = double(ticks);
  const double ms = t / kTicksPerSecond * 1000.0;
  CString line("BENCH ");
  line += CString::fromInt(index);
  line += ": ";
  appendFixed(line, ms, 6, 1);
  line += " msec, ";
  appendFixed(line, c, 7, 0);
  line += " calls, ";
  appendFixed(line, c > 0 ? ms / c : 0.0, 0, 8);
  line += " ms/call, ";
  appendFixed(line, c > 0 ? t / c : 0.0, 4, 0);
  line += " tk/call, peak ";
  appendFixed(line, double(peak), 4, 0);
  line += " tk";
  if (line.length() > 1023)
    line.setLength(1023, true);
  return line;
}

void CBench::report(int32_t index) const noexcept {
  if (calls == 0)
    return;
  orv::log(reportText(index), true);
}

} // namespace orv
