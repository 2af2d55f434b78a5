#pragma once

#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CString.h"

namespace orv::test {

// The string as 8-bit text (each unit's low 8 bits).
inline std::string str(const CString& s) {
  return std::string(CString::copyNarrow(s).narrowData(), size_t(s.length()));
}

// The error's lines, releasing the error; empty for null.
inline std::vector<std::string> errorLines(CError* error) {
  std::vector<std::string> lines;
  if (error != nullptr) {
    for (int32_t i = 0; i < error->lineCount(); ++i)
      lines.push_back(str(error->line(i)));
    CError::release(error);
  }
  return lines;
}

} // namespace orv::test
