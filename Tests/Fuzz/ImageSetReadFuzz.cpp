// CImageSet::read over arbitrary bytes: a clear error or a set, never a
// crash; a set that loads writes back to bytes that load to the same bytes.

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "FuzzSupport.h"
#include "Other/CImageSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22))
    return 0;
  orv::CByteArray bytes;
  bytes.assign(data, int32_t(size));
  orv::CImageSet set;
  if (orv::CError* err = set.loadMemory(bytes)) {
    orv::fuzz::check(err->lineCount() > 0, "an error without a message");
    orv::CError::release(err); // refused input is the expected outcome
    return 0;
  }
  orv::CByteArray saved, again;
  orv::fuzz::check(set.saveMemory(saved) == nullptr, "a loaded set does not save");
  orv::CImageSet back;
  orv::fuzz::check(back.loadMemory(saved) == nullptr, "a saved set does not load");
  orv::fuzz::check(back.saveMemory(again) == nullptr && again == saved, "a saved set changes on reload");
  return 0;
}
