#include "CHostStream.h"

#include <algorithm>
#include <cstring>

namespace orvload {

using namespace Steinberg;

namespace {

// How many of wanted bytes one call may move, or -1 for a failure.
int64_t allowance(const CHostStream& s, int64_t wanted) {
  int64_t n = wanted;
  if (s.chunk > 0)
    n = std::min<int64_t>(n, s.chunk);
  if (s.failAfter >= 0) {
    const int64_t left = s.failAfter - s.moved;
    if (left <= 0)
      return s.shortReads ? 0 : -1;
    n = std::min(n, left);
  }
  return n;
}

} // namespace

tresult PLUGIN_API CHostStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead != nullptr)
    *numBytesRead = 0;
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
    return kInvalidArgument;
  int64_t n = allowance(*this, std::min<int64_t>(numBytes, int64_t(bytes.size()) - std::min<int64_t>(position, int64_t(bytes.size()))));
  if (n < 0)
    return kResultFalse;
  if (n > 0)
    std::memcpy(buffer, bytes.data() + position, size_t(n));
  position += n;
  moved += n;
  if (numBytesRead != nullptr)
    *numBytesRead = int32(n);
  return kResultOk;
}

tresult PLUGIN_API CHostStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten != nullptr)
    *numBytesWritten = 0;
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
    return kInvalidArgument;
  const int64_t n = allowance(*this, numBytes);
  if (n < 0 || (n == 0 && numBytes > 0))
    return kResultFalse;
  if (position + n > int64_t(bytes.size()))
    bytes.resize(size_t(position + n));
  std::memcpy(bytes.data() + position, buffer, size_t(n));
  position += n;
  moved += n;
  if (numBytesWritten != nullptr)
    *numBytesWritten = int32(n);
  return kResultOk;
}

tresult PLUGIN_API CHostStream::seek(int64 pos, int32 mode, int64* result) {
  int64_t to = pos;
  if (mode == kIBSeekCur)
    to = position + pos;
  else if (mode == kIBSeekEnd)
    to = int64_t(bytes.size()) + pos;
  else if (mode != kIBSeekSet)
    return kInvalidArgument;
  if (to < 0)
    return kResultFalse;
  position = to;
  if (result != nullptr)
    *result = to;
  return kResultOk;
}

tresult PLUGIN_API CHostStream::tell(int64* pos) {
  if (pos == nullptr)
    return kInvalidArgument;
  *pos = position;
  return kResultOk;
}

} // namespace orvload
