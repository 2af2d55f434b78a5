#pragma once

#include <cstdint>

#include "Core/CMemoryReader.h"

namespace orv {

// The reader an end of the parameter interface runs its message handlers
// on: its connector points it at each incoming message in turn. It owns
// nothing; the message outlives the handler.
class CParamInterfaceMessageReader : public CMemoryReader {
public:
  CParamInterfaceMessageReader() noexcept : CMemoryReader(nullptr, 0) {}
  ~CParamInterfaceMessageReader() override = default;

  void point(const void* bytes, int32_t length, int32_t at) noexcept {
    data = static_cast<const uint8_t*>(bytes);
    size = length > 0 && bytes != nullptr ? length : 0;
    position = at < 0 ? 0 : at > size ? size : at;
  }
  void clear() noexcept { point(nullptr, 0, 0); }
};

} // namespace orv
