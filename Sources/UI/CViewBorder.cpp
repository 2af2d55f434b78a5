#include "UI/CViewBorder.h"

#include <cmath>

#include "Core/CError.h"

namespace orv {

namespace {

enum ESide : unsigned { kL = 1, kT = 2, kR = 4, kB = 8, kAll = 15 };

[[nodiscard]] CError* syntaxError(const CString& token, const char* kind, const CString& context) {
  CString message("@orvstr_CViewBorder_parse_Syntax Invalid border syntax: '%1' (");
  message.append(kind);
  message.append(")");
  return ORV_ERROR(nullptr, context, message, token);
}

// One token into b; 0 when good, else the error kind 1 or 2.
int parseToken(const CString& token, bool round, double scale, CViewBorder& b) {
  unsigned sides = 0;
  int32_t i = 0;
  for (; i < token.length(); ++i) {
    const uint32_t c = token.charAt(i);
    if (c == 'L')
      sides |= kL;
    else if (c == 'T')
      sides |= kT;
    else if (c == 'R')
      sides |= kR;
    else if (c == 'B')
      sides |= kB;
    else
      break;
  }
  if (i < token.length() && token.charAt(i) == '*')
    ++i;
  if (i < token.length()) {
    const uint32_t c = token.charAt(i);
    if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')))
      return 1;
  }
  CString number;
  number.appendRange(token, i, token.length() - i);
  bool ok = false;
  double v = number.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return 2;
  v *= scale;
  if (round)
    v = std::round(v);
  if (sides == 0)
    sides = kAll;
  if (sides & kL)
    b.left = v;
  if (sides & kT)
    b.top = v;
  if (sides & kR)
    b.right = v;
  if (sides & kB)
    b.bottom = v;
  return 0;
}

} // namespace

CError* CViewBorder::parse(const CString& text, bool round, double scale, const CString& context,
                           CViewBorder& out) {
  CViewBorder b;
  int32_t start = 0;
  for (int32_t i = 0; i <= text.length(); ++i) {
    if (i < text.length() && text.charAt(i) != ' ' && text.charAt(i) != '\t')
      continue;
    if (i > start) {
      CString token;
      token.appendRange(text, start, i - start);
      if (const int kind = parseToken(token, round, scale, b))
        return syntaxError(token, kind == 1 ? "1" : "2", context);
    }
    start = i + 1;
  }
  out = b;
  return nullptr;
}

} // namespace orv
