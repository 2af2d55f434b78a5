#include "Audio/CAudioParamRegistryPresetCheck.h"

#include <cmath>

#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"

namespace orv {

bool CAudioParamRegistryPresetCheck::isValidKey(const CString& key) noexcept {
  const int32_t n = key.length();
  if (n < 1 || n > kMaxKeyLength)
    return false;
  bool wordStart = true;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = key.charAt(i);
    if (c == '.') {
      if (wordStart)
        return false;
      wordStart = true;
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-')
      return false;
    wordStart = false;
  }
  return !wordStart;
}

CError* CAudioParamRegistryPresetCheck::checkBlob(const CByteArray& blob, const CAudioParamInfo& info) noexcept {
  CMemoryReader in(blob.data(), blob.length());
  CString writer;
  if (CError* err = in.readString(writer))
    return ORV_ERROR(err);
  CAudioParamStorage read;
  read.setFormat(info.getFormat());
  if (CError* err = read.load(in))
    return ORV_ERROR(err);
  if (read.getFormat().dataType != CAudioParamFormat::kFloat)
    return nullptr;
  // Numbers that no converter, filter or module can use.
  for (int32_t g = 0; g < read.getGroupCount(); ++g) {
    const double* v = read.getGroup(g);
    const int64_t n = int64_t(read.getElementCount(g)) * read.elementSize;
    for (int64_t i = 0; i < n; ++i) {
      if (!std::isfinite(v[i]))
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CAudioParamRegistryPresetCheck_checkBlob_NotFinite Value %1 of group %2 is not a "
                         "finite number.",
                         CString::fromInt(int32_t(i)), CString::fromInt(g));
    }
  }
  return nullptr;
}

} // namespace orv
