#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// Version-3 QRAZ compressor. Its output depends only on its input. Results
// are the codes of Core/QrazCodec.h: -1 for bad arguments (an output buffer
// smaller than the bound), -7 when the hash table is missing.

// No stream written for n input bytes is longer than this (16 for n <= 0).
int64_t qrazCompressBound(int64_t n) noexcept;

// Bytes of hash table the compressor uses for n input bytes (8 KiB to 8 MiB).
size_t qrazHashTableSize(int n) noexcept;

// Compresses [in, in + n) to out; returns the stream length C (0 for n <= 0:
// nothing is written). 1 to 15 bytes are stored without a search. The hash
// table comes from the system heap for the call.
int qrazCompress(const uint8_t* in, int n, uint8_t* out, int outCapacity) noexcept;

// The same with the caller's hash table of at least qrazHashTableSize(n) bytes
// (4-byte aligned).
int qrazCompressWithTable(const uint8_t* in, int n, uint8_t* out, int outCapacity,
                          void* table, size_t tableSize) noexcept;

// A whole block (head, then stream) needs at most this many bytes.
int64_t qrazBlockBound(int64_t n) noexcept;

// Writes the block of id for [in, in + n) to out; returns its length
// (16 + C) or a negative code. An empty input gives the 16-byte head alone.
int qrazWriteBlock(uint32_t id, const uint8_t* in, int n, uint8_t* out,
                   int outCapacity) noexcept;

} // namespace orv
