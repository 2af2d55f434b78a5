#include "Audio/VST/CInputStreamVST.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "pluginterfaces/base/ibstream.h"

namespace orv::vst {

using Steinberg::IBStream;
using Steinberg::kResultOk;

CError* CInputStreamVST::readUpTo(void* dest, int32_t count, int32_t* got) noexcept {
  auto* bytes = static_cast<uint8_t*>(dest);
  int32_t done = 0;
  while (done < count) {
    Steinberg::int32 n = 0;
    const Steinberg::tresult result = host->read(bytes + done, count - done, &n);
    if (result != kResultOk || n < 0 || n > count - done) {
      *got = done;
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStreamVST_read_Host The host's stream failed while reading (result %1, %2 "
                       "of %3 bytes).",
                       CString::fromInt(result), CString::fromInt(done), CString::fromInt(count));
    }
    if (n == 0)
      break;
    done += n;
  }
  *got = done;
  return nullptr;
}

CError* CInputStreamVST::read(void* dest, int32_t count) noexcept {
  if (count <= 0)
    return nullptr;
  int32_t got = 0;
  if (CError* err = readUpTo(dest, count, &got))
    return ORV_ERROR(err);
  if (got < count)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CInputStreamVST_read_Short The host's stream ended early (%1 of %2 bytes).",
                     CString::fromInt(got), CString::fromInt(count));
  return nullptr;
}

CError* CInputStreamVST::readAvail(void* dest, int32_t* count) noexcept {
  const int32_t wanted = *count < 0 ? 0 : *count;
  int32_t got = 0;
  CError* err = readUpTo(dest, wanted, &got);
  *count = got;
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CInputStreamVST::getPosition(int64_t* position) noexcept {
  Steinberg::int64 at = 0;
  const Steinberg::tresult result = host->tell(&at);
  if (result != kResultOk || at < 0)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CInputStreamVST_getPosition_Host The host's stream has no position (result %1).",
                     CString::fromInt(result));
  *position = at;
  return nullptr;
}

CError* CInputStreamVST::setPosition(int64_t position) noexcept {
  Steinberg::int64 at = 0;
  const Steinberg::tresult result = host->seek(position, IBStream::kIBSeekSet, &at);
  if (result != kResultOk || at != position)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CInputStreamVST_setPosition_Host The host's stream cannot go to %1 (result %2).",
                     CString::fromInt64(position), CString::fromInt(result));
  return nullptr;
}

CError* CInputStreamVST::getSize(int64_t* size) noexcept {
  int64_t here = 0;
  if (CError* err = getPosition(&here))
    return ORV_ERROR(err);
  Steinberg::int64 end = 0;
  const Steinberg::tresult result = host->seek(0, IBStream::kIBSeekEnd, &end);
  // Back to where reading stands, whatever the end gave.
  CError* back = setPosition(here);
  if (result != kResultOk || end < here) {
    CError::release(back); // the first failure is the one to report
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CInputStreamVST_getSize_Host The host's stream has no size (result %1).",
                     CString::fromInt(result));
  }
  if (back != nullptr)
    return ORV_ERROR(back);
  *size = end;
  return nullptr;
}

} // namespace orv::vst
