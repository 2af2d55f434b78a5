#include "Audio/VST/COutputStreamVST.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "pluginterfaces/base/ibstream.h"

namespace orv::vst {

CError* COutputStreamVST::write(const void* src, int32_t count) noexcept {
  // IBStream::write takes a non-const buffer; it only reads it.
  auto* bytes = static_cast<uint8_t*>(const_cast<void*>(src));
  int32_t done = 0;
  while (done < count) {
    Steinberg::int32 n = 0;
    const Steinberg::tresult result = host->write(bytes + done, count - done, &n);
    if (result != Steinberg::kResultOk || n <= 0 || n > count - done)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_COutputStreamVST_write_Host The host's stream failed while writing (result %1, %2 "
                       "of %3 bytes).",
                       CString::fromInt(result), CString::fromInt(done), CString::fromInt(count));
    done += n;
  }
  return nullptr;
}

} // namespace orv::vst
