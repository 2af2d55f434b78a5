#pragma once

#include <cstdint>

#include "Core/CArray.h"

namespace orv {

// The displayed values of one knob element in several audio groups: each
// entry a group and its value in display units (percent, decibels, hertz),
// and, when every active group was collected, the distinct groups.
struct CKnobChannelValues {
  CArray<int32_t, 8> groupSet;
  CArray<int32_t, 8> groups;
  CArray<double, 8> values;

  void clear() noexcept {
    groupSet.clear();
    groups.clear();
    values.clear();
  }
};

} // namespace orv
