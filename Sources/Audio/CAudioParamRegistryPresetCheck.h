#pragma once

#include <cstdint>

namespace orv {

class CAudioParamInfo;
class CByteArray;
class CError;
class CString;

// Checks of preset data that comes from outside (host state, files, the
// editor) before any of it is applied.
class CAudioParamRegistryPresetCheck {
public:
  static constexpr int32_t kMaxKeyLength = 255;

  // A key is dotted words of ASCII letters, digits and '-', no word empty:
  // nothing that a path lookup would read as "^", "/", ":" or a blank.
  static bool isValidKey(const CString& key) noexcept;
  // The blob reads whole as a parameter blob in the information's value
  // format: the writer's name, then a storage record of its element size
  // and data type with every item present, and numbers that are all
  // finite.
  [[nodiscard]] static CError* checkBlob(const CByteArray& blob, const CAudioParamInfo& info) noexcept;
};

} // namespace orv
