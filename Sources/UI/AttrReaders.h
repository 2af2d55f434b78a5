#pragma once

#include "Core/CString.h"

namespace orv {

class CAttrValue;
class CError;

// Readers of attribute values shared by the interface classes whose
// attributes the data set gives by expansion.

// The value as a bool; false when it does not convert.
bool readAttrBool(CAttrValue& value) noexcept;
// A finite number into out; otherwise "Invalid value '%1' of '%2'." with
// context, and out keeps its value.
[[nodiscard]] CError* readAttrFinite(CAttrValue& value, double& out, const char* name, const CString& context);

} // namespace orv
