#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/COutputStream.h"

namespace orv {

// Collects writes in a 32 KiB buffer in front of another output stream. The
// owner calls flush() after the last write to learn about errors; the
// destructor flushes what is left and logs a failure.
class COutputBufStream : public COutputStream {
public:
  static constexpr int32_t kCapacity = 32768;

  COutputBufStream() noexcept : target(nullptr), fill(0) {}
  ~COutputBufStream() override;
  COutputBufStream(const COutputBufStream&) = delete;
  COutputBufStream& operator=(const COutputBufStream&) = delete;

  // Attaches the stream to t (not owned). Fails while bytes are pending.
  [[nodiscard]] CError* open(COutputStream* t) noexcept;
  // Writes the pending bytes to the target.
  [[nodiscard]] CError* flush() noexcept;

  [[nodiscard]] CError* write(const void* src, int32_t count) noexcept override;
  [[nodiscard]] CError* writeNarrowUTF8(const char* text, bool withNul) noexcept override;
  [[nodiscard]] CError* writeWideUTF8(const uint32_t* text, bool withNul) noexcept override;

  int32_t pending() const noexcept { return fill; }

private:
  [[nodiscard]] CError* writeBuffer() noexcept;
  // Encodes units up to the NUL, flushing the buffer before it fills.
  template <typename Unit>
  [[nodiscard]] CError* writeUTF8(const Unit* text, bool withNul) noexcept;

  COutputStream* target;
  CByteArray buffer;
  int32_t fill;
};

} // namespace orv
