#pragma once

#include <cstdint>

namespace orv {

// QRAZ: the library's LZ77-family format (a version-3 stream is what the
// library writes; version 2 is read only). The decoders work on memory
// buffers and never read or write outside them, whatever the stream holds.

// Decoder results; a non-negative result is the number of bytes produced.
enum : int {
  kQrazRefused = -1,       // bad arguments, or a block refused before decoding
  kQrazTruncated = -2,     // stream too short, or a block runs past its end
  kQrazOverrun = -3,       // a block would produce more than the expected bytes
  kQrazBadMatch = -4,      // match distance out of range, or a match missing
  kQrazIncomplete = -5,    // the stream ended before all bytes were produced
  kQrazBadVersion = -6,    // unknown stream version (or minimum match length)
  kQrazNoMemory = -7,      // compressor only: no hash table
};

// Decodes the version-3 stream [stream, stream + streamLength) into exactly
// outLength bytes at out. Returns outLength on success, else a negative code.
// *progress (when not null) receives outLength at the start and, on failure,
// the number of bytes produced. Stream and output must not overlap.
int qrazDecompress(const uint8_t* stream, uint8_t* out, int streamLength,
                   uint32_t outLength, uint32_t* progress) noexcept;

// The same for version-2 streams.
int qrazDecompressV2(const uint8_t* stream, uint8_t* out, int streamLength,
                     uint32_t outLength, uint32_t* progress) noexcept;

// Block framing: id, raw size N, compressed size C and the Adler-32 of the
// two sizes (all uint32 little-endian), then the C stream bytes.
struct QrazBlockHead {
  static constexpr uint32_t kSize = 16;

  uint32_t id = 0;
  uint32_t rawSize = 0;
  uint32_t compressedSize = 0;
  uint32_t checksum = 0; // as stored

  bool checksumValid() const noexcept;
};

// Adler-32 of the 8 little-endian bytes of the two sizes.
uint32_t qrazHeadChecksum(uint32_t rawSize, uint32_t compressedSize) noexcept;

// Writes the 16 head bytes (with their checksum) to head.
void qrazWriteHead(uint8_t* head, uint32_t id, uint32_t rawSize,
                   uint32_t compressedSize) noexcept;

// Reads 16 head bytes; the checksum is taken as stored (see checksumValid).
QrazBlockHead qrazReadHead(const uint8_t* head) noexcept;

// The block reader's decoding step for the C stream bytes of a block whose
// head says N: refuses what the format does not allow (-1: C or N of 2^31 or
// more, N = 0 with stream bytes, an empty stream for N > 0, no output,
// overlapping buffers), decodes C = 0 as nothing, and picks the decoder by
// the stream's version (-6 for an unknown one).
int qrazDecompressBlockData(const uint8_t* stream, uint32_t compressedSize,
                            uint8_t* out, uint32_t rawSize,
                            uint32_t* progress) noexcept;

} // namespace orv
