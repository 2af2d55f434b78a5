// Both QRAZ decoders and the block-data step over arbitrary streams.
// Input: the expected output size (3 bytes, little-endian, up to 1 MiB), then
// the stream.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Core/QrazCodec.h"

namespace {

void check(bool ok, const char* what, int result) {
  if (!ok) {
    std::fprintf(stderr, "QrazDecodeFuzz: %s (result %d)\n", what, result);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 0x7FFFFFFF)
    return 0;
  const uint32_t n = (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16) &
                     0xFFFFF;
  const uint8_t* stream = data + 3;
  const int length = int(size - 3);
  // Exactly n bytes, so that a write past the output is caught; none for 0.
  auto* out = n > 0 ? static_cast<uint8_t*>(std::malloc(n)) : nullptr;

  // Each decoder sees the stream as it is and with the header of its version.
  auto* other = static_cast<uint8_t*>(std::malloc(length > 0 ? size_t(length) : 1));
  if (length > 0)
    std::memcpy(other, stream, size_t(length));
  using Decoder = int (*)(const uint8_t*, uint8_t*, int, uint32_t, uint32_t*);
  const struct {
    Decoder decode;
    uint8_t version;
  } decoders[] = {{orv::qrazDecompress, 3}, {orv::qrazDecompressV2, 2}};
  for (const auto& d : decoders) {
    for (int pass = 0; pass < 2; ++pass) {
      const uint8_t* s = stream;
      if (pass == 1) {
        if (length == 0 || stream[0] >> 4 == d.version)
          continue;
        other[0] = uint8_t((d.version << 4) | (stream[0] & 15));
        s = other;
      }
      uint32_t progress = 0xFFFFFFFF;
      const int r = d.decode(s, out, length, n, &progress);
      check(r == int(n) || (r >= orv::kQrazBadVersion && r <= orv::kQrazRefused),
            "result neither N nor an error code", r);
      check(progress <= n, "progress beyond N", r);
      check(r < 0 || progress == n, "progress differs from N on success", r);
    }
  }
  std::free(other);
  uint32_t progress = 0xFFFFFFFF;
  const int r = orv::qrazDecompressBlockData(stream, uint32_t(length), out, n, &progress);
  check(r == int(n) || (r >= orv::kQrazBadVersion && r <= orv::kQrazRefused),
        "block data: result neither N nor an error code", r);
  check(progress <= n, "block data: progress beyond N", r);

  std::free(out);
  return 0;
}
