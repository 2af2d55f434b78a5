#include "Core/CMemoryReaderStatic.h"

namespace orv {

const uint8_t* CMemoryReaderStatic::getMemoryPtr() noexcept {
  return position < size ? data + position : nullptr;
}

} // namespace orv
