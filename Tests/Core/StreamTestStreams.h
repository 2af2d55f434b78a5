#pragma once

// Streams and helpers shared by the stream tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace orv::test {

using Bytes = std::vector<uint8_t>;

inline std::vector<std::string> errorLines(const CError* e) {
  std::vector<std::string> out;
  for (int32_t i = 0; e != nullptr && i < e->lineCount(); ++i) {
    const CString n = CString::copyNarrow(e->line(i));
    out.emplace_back(n.narrowData(), size_t(n.length()));
  }
  return out;
}

// The first line of the error, which is then released; "" for success.
inline std::string takeMessage(CError* e) {
  const std::vector<std::string> lines = errorLines(e);
  CError::release(e);
  return lines.empty() ? std::string() : lines[0];
}

// n bytes from a linear congruential generator started at seed.
inline Bytes pseudoRandom(size_t n, uint32_t seed) {
  Bytes b(n);
  for (uint8_t& x : b) {
    seed = seed * 1664525u + 1013904223u;
    x = uint8_t(seed >> 24);
  }
  return b;
}

// The four bytes of v, lowest first.
inline void appendInt32(Bytes& b, int32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    b.push_back(uint8_t(uint32_t(v) >> shift));
}

// Records every write call; fails the call numbered failAt (1-based).
class CRecordingOutput : public COutputStream {
public:
  CError* write(const void* src, int32_t count) noexcept override {
    ++calls;
    if (calls == failAt)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CTest_write_Fail Target write failed.");
    const auto* p = static_cast<const uint8_t*>(src);
    writes.emplace_back(p, p + count);
    return nullptr;
  }
  Bytes all() const {
    Bytes out;
    for (const Bytes& w : writes)
      out.insert(out.end(), w.begin(), w.end());
    return out;
  }
  std::vector<size_t> sizes() const {
    std::vector<size_t> out;
    for (const Bytes& w : writes)
      out.push_back(w.size());
    return out;
  }

  std::vector<Bytes> writes;
  int calls = 0;
  int failAt = 0;
};

// An input stream without position or size over a byte vector; records the
// counts asked of read.
class CPlainInput : public CInputStream {
public:
  explicit CPlainInput(Bytes b) : bytes(std::move(b)) {}
  CError* read(void* dest, int32_t count) noexcept override {
    reads.push_back(count);
    if (count < 0 || size_t(count) > bytes.size() - offset)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CTest_read_EOF Plain input ended.");
    if (count > 0)
      std::memcpy(dest, bytes.data() + offset, size_t(count));
    offset += size_t(count);
    return nullptr;
  }

  Bytes bytes;
  size_t offset = 0;
  std::vector<int32_t> reads;
};

// Without position; readAvail hands out at most `chunk` bytes per call and
// fails the call numbered failAt (1-based).
class CChunkedInput : public CInputStream {
public:
  CChunkedInput(Bytes b, int32_t c) : bytes(std::move(b)), chunk(c) {}
  CError* read(void* dest, int32_t count) noexcept override {
    if (count < 0 || size_t(count) > bytes.size() - offset)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CTest_read_EOF Chunked input ended.");
    if (count > 0)
      std::memcpy(dest, bytes.data() + offset, size_t(count));
    offset += size_t(count);
    return nullptr;
  }
  CError* readAvail(void* dest, int32_t* count) noexcept override {
    ++calls;
    if (failAt == calls)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CTest_read_Fail Source failed.");
    const size_t n = std::min({size_t(std::max(*count, 0)), size_t(chunk), bytes.size() - offset});
    if (n > 0)
      std::memcpy(dest, bytes.data() + offset, n);
    offset += n;
    *count = int32_t(n);
    return nullptr;
  }

  Bytes bytes;
  int32_t chunk;
  size_t offset = 0;
  int calls = 0;
  int failAt = 0;
};

} // namespace orv::test
