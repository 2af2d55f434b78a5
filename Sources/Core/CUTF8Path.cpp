#include "Core/CUTF8Path.h"

namespace orv {

CUTF8Path::CUTF8Path(const CString& path) noexcept : CUTF8String(path) {
  // Bytes of multi-byte sequences are all 0x80 or above, so a 0x5C byte is
  // always a "\" of its own.
  char* bytes = const_cast<char*>(data());
  for (int32_t i = 0; i < byteLength(); ++i)
    if (bytes[i] == '\\')
      bytes[i] = '/';
}

} // namespace orv
