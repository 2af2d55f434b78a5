#pragma once

#include "Core/CUTF8String.h"

namespace orv {

// A path as zero-terminated UTF-8 for one call into the system, with every
// "\" written as "/". Storage as in CUTF8String.
class CUTF8Path : public CUTF8String {
public:
  explicit CUTF8Path(const CString& path) noexcept;
};

} // namespace orv
