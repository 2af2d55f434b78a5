#pragma once

#include "Core/CMemoryReader.h"

namespace orv {

// A memory reader over bytes that stay valid after they are read (embedded
// data), so callers may keep pointers into them.
class CMemoryReaderStatic : public CMemoryReader {
public:
  CMemoryReaderStatic(const void* data, int32_t size) noexcept : CMemoryReader(data, size) {}
  ~CMemoryReaderStatic() override = default;

  // The unread bytes in place; null once everything has been read.
  const uint8_t* getMemoryPtr() noexcept override;
};

} // namespace orv
