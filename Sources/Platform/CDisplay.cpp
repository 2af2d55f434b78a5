#include "Platform/CDisplay.h"

#include <cmath>
#include <cstring>

namespace orv::plat {

namespace {

bool isBlank(char c) noexcept {
  return c == ' ' || c == '\t';
}

// A plain decimal number ("96", "144.5") from p, in the C locale's form
// whatever the process locale; NaN when there is none.
double readDecimal(const char* p, const char* end) noexcept {
  double value = 0.0;
  int digits = 0;
  while (p < end && *p >= '0' && *p <= '9' && digits < 12) {
    value = value * 10.0 + double(*p++ - '0');
    ++digits;
  }
  if (p < end && *p == '.') {
    ++p;
    double scale = 0.1;
    for (int i = 0; p < end && *p >= '0' && *p <= '9' && i < 12; ++i) {
      value += double(*p++ - '0') * scale;
      scale *= 0.1;
      ++digits;
    }
  }
  return digits > 0 ? value : NAN;
}

} // namespace

bool CDisplay::screenAt(double x, double y, CScreen& out) {
  std::vector<CScreen> all;
  if (!screens(all) || all.empty())
    return false;
  const CScreen* found = nullptr;
  for (const CScreen& s : all)
    if (s.frame.contains(x, y)) {
      found = &s;
      break;
    }
  if (found == nullptr)
    for (const CScreen& s : all)
      if (s.isMain) {
        found = &s;
        break;
      }
  out = found != nullptr ? *found : all.front();
  return true;
}

double CDisplay::backingFactorFromResources(const char* text, size_t size) noexcept {
  static constexpr char kName[] = "Xft.dpi";
  static constexpr size_t kNameLength = sizeof kName - 1;
  double dpi = NAN;
  const char* p = text;
  const char* end = text == nullptr ? nullptr : text + size;
  // One entry per line; the last "Xft.dpi" wins, as in the server's database.
  while (p != nullptr && p < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    if (lineEnd == nullptr)
      lineEnd = end;
    const char* q = p;
    while (q < lineEnd && isBlank(*q))
      ++q;
    if (size_t(lineEnd - q) > kNameLength && std::memcmp(q, kName, kNameLength) == 0) {
      q += kNameLength;
      while (q < lineEnd && isBlank(*q))
        ++q;
      if (q < lineEnd && *q == ':') {
        ++q;
        while (q < lineEnd && isBlank(*q))
          ++q;
        dpi = readDecimal(q, lineEnd);
      }
    }
    p = lineEnd + 1;
  }
  if (!(dpi > 0.0))
    return 1.0;
  const double factor = std::round(dpi / 96.0 / kBackingFactorStep) * kBackingFactorStep;
  if (factor < kMinBackingFactor)
    return kMinBackingFactor;
  if (factor > kMaxBackingFactor)
    return kMaxBackingFactor;
  return factor;
}

} // namespace orv::plat
