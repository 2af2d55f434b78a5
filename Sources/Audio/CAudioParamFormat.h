#pragma once

#include <cstdint>

namespace orv {

// The value format of a parameter: components per element, data type and the
// two flags. A parameter's information, its storages and every change record
// carry one; two formats are equal only when all four fields are.
struct CAudioParamFormat {
  static constexpr int32_t kFloat = 0;
  static constexpr int32_t kString = 1;
  static constexpr int32_t kRaw = 2;

  int32_t elementSize = 1; // always 1 for string and raw data
  int32_t dataType = kFloat;
  bool isSingleGroup = false;
  bool isSingleElement = false;

  // String and raw values are item ids.
  bool hasItems() const noexcept { return dataType != kFloat; }
  // A format that the storages can hold: a known data type, at least one
  // component, one component for item ids.
  bool isValid() const noexcept {
    return dataType >= kFloat && dataType <= kRaw && elementSize >= 1 && (dataType == kFloat || elementSize == 1);
  }

  friend bool operator==(const CAudioParamFormat&, const CAudioParamFormat&) = default;
};

} // namespace orv
