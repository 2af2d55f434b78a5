#pragma once

#include <cstdint>
#include <vector>

#include "CHostUnknown.h"
#include "pluginterfaces/base/ibstream.h"

namespace orvload {

// The host's state stream: bytes in memory with a position, and faults on
// request for the tests of a plug-in's state handling:
// - chunk: reads and writes move at most this many bytes per call (legal:
//   a plug-in must loop);
// - failAfter: once this many bytes have moved, reads and writes fail with
//   kResultFalse;
// - shortReads: reads past the first failAfter bytes answer kResultOk with
//   fewer bytes than asked (0) - a stream cut short.
class CHostStream final : public CHostUnknown<Steinberg::IBStream> {
public:
  CHostStream() = default;
  explicit CHostStream(std::vector<uint8_t> content) : bytes(std::move(content)) {}

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                      Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

  void rewind() {
    position = 0;
    moved = 0;
  }

  std::vector<uint8_t> bytes;
  int64_t position = 0;
  int32_t chunk = 0;
  int64_t failAfter = -1;
  bool shortReads = false;
  int64_t moved = 0;
};

} // namespace orvload
