#pragma once

#include <cstdint>

#include "Audio/CAudioPreset.h"
#include "Core/CPtrArray.h"

namespace orv {

// The presets of a bank in order, owned: deleting the array deletes every
// preset it holds. Room for 8 inline, then the library's growth rule.
class CAudioPresetArray : public CPtrArray<CAudioPreset> {
public:
  CAudioPresetArray() noexcept = default;
  ~CAudioPresetArray() = default;
  // Deep copies: every preset copied.
  CAudioPresetArray(const CAudioPresetArray& other) = default;
  CAudioPresetArray& operator=(const CAudioPresetArray& other) {
    assign(other);
    return *this;
  }
  CAudioPresetArray(CAudioPresetArray&& other) noexcept = default;
  CAudioPresetArray& operator=(CAudioPresetArray&& other) noexcept = default;

  // Deletes every preset held, then appends a copy of each of other's, in
  // order. Assigning the array to itself changes nothing.
  void assign(const CAudioPresetArray& other);
  // Appends a copy of preset and returns the copy.
  CAudioPreset* appendCopy(const CAudioPreset& preset);
  // Keeps the first n presets, deleting the others last first, or appends
  // fresh empty presets until there are n. Below 0 counts as 0.
  void resize(int32_t n) { setCount(n); }
};

} // namespace orv
