#pragma once

#include <cstdint>

#include "Core/CPosInputStream.h"

namespace orv {

// Reads a byte range that somebody else owns and that outlives the reader.
// Reads are all or nothing; nothing outside the range is ever touched.
class CMemoryReader : public CPosInputStream {
public:
  // A negative size counts as 0.
  CMemoryReader(const void* data, int32_t size) noexcept;
  ~CMemoryReader() override = default;

  [[nodiscard]] CError* skip(int32_t count) noexcept override;
  [[nodiscard]] CError* read(void* dest, int32_t count) noexcept override;
  [[nodiscard]] CError* readAvail(void* dest, int32_t* count) noexcept override;
  [[nodiscard]] CError* getPosition(int64_t* position) noexcept override;
  [[nodiscard]] CError* setPosition(int64_t position) noexcept override;
  [[nodiscard]] CError* getSize(int64_t* size) noexcept override;

protected:
  const uint8_t* data;
  int32_t size;
  int32_t position;
};

} // namespace orv
