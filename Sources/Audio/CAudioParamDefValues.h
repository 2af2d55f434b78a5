#pragma once

#include <cstdint>

namespace orv {

class CAudioParamInfo;
class CAudioParamStorage;
class CError;
class CString;

// The parser of default-value texts: ',' starts the next element, ';' the
// next group, and a blank the next component when elements have two or more.
// Tokens are not trimmed. Numbers are read by the information's converters.
class CAudioParamDefValues {
public:
  // Fills an empty storage with the information's format and the values of
  // text, then rebuilds its defaults row. A failure keeps what was parsed.
  [[nodiscard]] static CError* parseDefValues(CAudioParamStorage& storage, const CString& text, const CAudioParamInfo& info);
  // Stores one token as component c of element e of group g, adding the
  // group or element when it is the next one; false when unreadable.
  static bool setDefValue(CAudioParamStorage& storage, const CString& token, int32_t g, int32_t e, int32_t c,
                          const CAudioParamInfo& info);
};

} // namespace orv
