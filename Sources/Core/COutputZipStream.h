#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/COutputStream.h"
#include "Core/CZipStream.h"

namespace orv {

// Deflates into a zlib stream (RFC 1950) written to another output stream in
// pieces of kBufferBytes.
class COutputZipStream : public virtual COutputStream, public virtual CZipStream {
public:
  static constexpr int32_t kBufferBytes = 32768;

  COutputZipStream() noexcept;
  // Closes; an error of closing is logged.
  ~COutputZipStream() override;

  // Closes any previous use, then starts a zlib stream of the given
  // compression level (0..9, or -1 for zlib's default) on target (not owned).
  [[nodiscard]] CError* open(COutputStream& target, int level) noexcept;
  // Compresses count bytes. A failure abandons the stream: nothing more
  // reaches the target, and closing does nothing.
  [[nodiscard]] CError* write(const void* src, int32_t count) noexcept override;
  // Finishes the zlib stream and writes the rest of it; harmless when closed.
  [[nodiscard]] CError* close() noexcept;

  bool isOpen() const noexcept { return target != nullptr; }

private:
  // Releases zlib's state without finishing the stream.
  void abandon() noexcept;

  CByteArray buffer;
  COutputStream* target = nullptr;
};

} // namespace orv
