#pragma once

#include <cstdint>

namespace orv {

class CError;

// Position and size of a stream that has them. Always inherited virtually.
class CPosStream {
public:
  virtual ~CPosStream() = default;

  [[nodiscard]] virtual CError* getPosition(int64_t* position) noexcept = 0;
  [[nodiscard]] virtual CError* setPosition(int64_t position) noexcept = 0;
  [[nodiscard]] virtual CError* getSize(int64_t* size) noexcept = 0;

  // The same as an int; values outside 0..INT32_MAX fail.
  [[nodiscard]] CError* getPositionInt(int32_t* position) noexcept;
  [[nodiscard]] CError* getSizeInt(int32_t* size) noexcept;
};

} // namespace orv
