#pragma once

#include "Core/CString.h"

namespace orv {

class CError;

// One border of a view area ("outer-border", "inner-border"): left, top,
// right and bottom. The text form is blank-separated tokens of side letters
// B, L, R, T (none means all four), an optional "*" (ignored) and a number:
// "LT1 BR-1". Later tokens overwrite earlier ones side by side.
struct CViewBorder {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  // Reads text into out, each number times scale and, with round, rounded
  // half away from zero. A malformed token gives "Invalid border syntax:
  // '%s' (1)" (a character that is no side letter) or "(2)" (no number or a
  // bad one) with context, and out is left as it was.
  [[nodiscard]] static CError* parse(const CString& text, bool round, double scale, const CString& context, CViewBorder& out);

  friend bool operator==(const CViewBorder&, const CViewBorder&) = default;
};

} // namespace orv
