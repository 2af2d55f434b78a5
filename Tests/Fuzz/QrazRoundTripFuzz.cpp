// The QRAZ compressor over arbitrary input: the stream stays within the
// bound and decodes to the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/QrazCodec.h"
#include "Core/QrazCompressor.h"
#include "FuzzSupport.h"

namespace {

using orv::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24))
    return 0;
  const int n = int(size);
  const int bound = int(orv::qrazCompressBound(n));
  auto* stream = static_cast<uint8_t*>(std::malloc(size_t(bound)));
  auto* back = static_cast<uint8_t*>(std::malloc(size ? size : 1));

  const int c = orv::qrazCompress(data, n, stream, bound);
  check(c >= 0 && c <= bound, "compressed size out of range");
  check((c == 0) == (n == 0), "empty stream for a non-empty input");
  if (n > 0) {
    check(orv::qrazDecompress(stream, back, c, uint32_t(n), nullptr) == n, "stream does not decode");
    check(std::memcmp(back, data, size) == 0, "decoded bytes differ");
  }

  std::free(back);
  std::free(stream);
  return 0;
}
