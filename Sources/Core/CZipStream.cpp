#include "Core/CZipStream.h"

#include <cstring>

namespace orv {

CZipStream::CZipStream() noexcept {
  resetStream();
}

void CZipStream::resetStream() noexcept {
  std::memset(&zstream, 0, sizeof(zstream));
  zstream.zalloc = &COrvMemAllocator::zlibAlloc;
  zstream.zfree = &COrvMemAllocator::zlibFree;
  zstream.opaque = nullptr;
}

CString CZipStream::zlibMessage() const noexcept {
  return CString(zstream.msg != nullptr ? zstream.msg : "");
}

} // namespace orv
