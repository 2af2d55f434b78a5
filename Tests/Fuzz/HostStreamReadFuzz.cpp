// A state block read from a host's stream through CInputStreamVST: the host
// moves a few bytes per call and may fail part way.
// Input: byte 0 gives the bytes per host call (low 4 bits + 1), byte 1 after
// how many bytes the host fails (0: never, else that times 16); the rest is
// the stream, read as a zlib block "aprs", then as a string and a blob.
// A host that never fails gives what a memory reader of the same bytes gives,
// however few bytes it moves per call.

#include <cstdint>
#include <cstring>

#include "Audio/VST/CInputStreamVST.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "FuzzSupport.h"
#include "pluginterfaces/base/ibstream.h"

namespace {

using namespace Steinberg;

class CFuzzHostStream : public IBStream {
public:
  CFuzzHostStream(const uint8_t* data, int64_t size, int32 chunk, int64_t failAfter)
      : data(data), size(size), chunk(chunk), failAfter(failAfter) {}

  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    if (failAfter > 0 && position >= failAfter)
      return kResultFalse;
    int64_t n = numBytes < chunk ? numBytes : chunk;
    if (n > size - position)
      n = size - position;
    if (n > 0)
      std::memcpy(buffer, data + position, size_t(n));
    position += n;
    *numBytesRead = int32(n);
    return kResultOk;
  }
  tresult PLUGIN_API write(void*, int32, int32*) override { return kResultFalse; }
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
    const int64_t to = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? position + pos : size + pos;
    if (to < 0)
      return kResultFalse;
    position = to;
    if (result != nullptr)
      *result = to;
    return kResultOk;
  }
  tresult PLUGIN_API tell(int64* pos) override {
    *pos = position;
    return kResultOk;
  }

private:
  const uint8_t* data;
  int64_t size;
  int32 chunk;
  int64_t failAfter;
  int64_t position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  CFuzzHostStream host(data + 2, int64_t(size - 2), (data[0] & 15) + 1, int64_t(data[1]) * 16);
  orv::vst::CInputStreamVST in(&host);
  orv::CByteArray block;
  orv::CError* err = in.readCompressedData(block, 0x61707273);
  if (data[1] == 0) {
    orv::CMemoryReader memory(data + 2, int32_t(size - 2));
    orv::CByteArray same;
    orv::CError* memoryErr = memory.readCompressedData(same, 0x61707273);
    orv::fuzz::check((err == nullptr) == (memoryErr == nullptr), "the host's chunks change the outcome");
    orv::fuzz::check(err != nullptr || (block.length() == same.length() &&
                                        std::memcmp(block.data(), same.data(), size_t(block.length())) == 0),
                     "the host's chunks change the block");
    orv::CError::release(memoryErr); // only the outcome matters here
  }
  orv::CError::release(err); // as above
  orv::CString s;
  orv::CError::release(in.readString(s)); // as above
  orv::CByteArray blob;
  orv::CError::release(in.readBlob(blob)); // as above
  return 0;
}
