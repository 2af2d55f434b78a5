#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CInputStream.h"
#include "Core/CZipStream.h"

namespace orv {

// Inflates a zlib stream (RFC 1950, any level) read from another input
// stream. The source is read ahead in pieces of up to kBufferBytes, so a
// zlib stream is the last thing read from its source.
class CInputZipStream : public virtual CInputStream, public virtual CZipStream {
public:
  static constexpr int32_t kBufferBytes = 32768;

  CInputZipStream() noexcept;
  // Closes; an error of closing is logged.
  ~CInputZipStream() override;

  // Closes any previous use, then starts inflating from source (not owned).
  [[nodiscard]] CError* open(CInputStream& source) noexcept;
  // Exactly count inflated bytes; the end of the zlib stream before that is
  // an error.
  [[nodiscard]] CError* read(void* dest, int32_t count) noexcept override;
  // Inflates the rest of the zlib stream, which must hold no more data; zlib
  // verifies the stream's check value on the way.
  [[nodiscard]] CError* readEnd() noexcept;
  // Harmless when closed.
  [[nodiscard]] CError* close() noexcept;

  bool isOpen() const noexcept { return source != nullptr; }

private:
  // Refills zlib's input with what the source has, up to kBufferBytes.
  [[nodiscard]] CError* fill() noexcept;
  [[nodiscard]] CError* inflateError(int result) noexcept;

  CByteArray buffer;
  CInputStream* source = nullptr;
  bool ended = false; // zlib reported the end of the stream
};

} // namespace orv
