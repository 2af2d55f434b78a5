#pragma once

#include <cstdint>

#include "Core/CString.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CError;

// Readers of attribute values shared by the interface classes whose
// attributes the data set gives by expansion.

// The value as a bool; false when it does not convert.
bool readAttrBool(CAttrValue& value) noexcept;
// A finite number into out; otherwise "Invalid value '%1' of '%2'." with
// context, and out keeps its value.
[[nodiscard]] CError* readAttrFinite(CAttrValue& value, double& out, const char* name, const CString& context);

// An event's field as an integer; fallback when missing or not one.
int32_t readEventInt(const CAttrMap& data, const char* name, int32_t fallback) noexcept;
// An event's field as a finite number; fallback when missing, not a number
// or not finite.
double readEventReal(const CAttrMap& data, const char* name, double fallback) noexcept;
// An event's field as a bool; false when missing or not one.
bool readEventBool(const CAttrMap& data, const char* name) noexcept;

} // namespace orv
