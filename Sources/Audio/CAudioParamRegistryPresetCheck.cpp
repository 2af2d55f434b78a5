#include "Audio/CAudioParamRegistryPresetCheck.h"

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
  return nullptr;
}

} // namespace orv
