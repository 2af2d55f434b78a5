#pragma once

#include <cstdint>

namespace orv {

class CByteArray;
class CError;
class CString;

// A source of bytes. Multi-byte values on a stream are little-endian; an
// int32 or a double is read with read() of 4 or 8 bytes into the variable.
// Every operation that can fail returns an error, null on success.
class CInputStream {
public:
  // The longest string readString() accepts, in bytes.
  static constexpr int32_t kMaxStringBytes = 0xF000;
  // The largest raw size of a QRAZ block that is read or written.
  static constexpr int32_t kMaxQrazRawSize = 256 << 20;

  virtual ~CInputStream() = default;

  // Bytes left in a stream that is also a CPosStream, or -1 when that is not
  // known (no position, or its position or size fails).
  static int64_t bytesLeft(CInputStream& stream) noexcept;

  // The next unread byte when the stream reads from memory that stays valid
  // (callers may use the bytes in place), else null.
  virtual const uint8_t* getMemoryPtr() noexcept;
  // Moves past count bytes; 0 or less does nothing.
  [[nodiscard]] virtual CError* skip(int32_t count) noexcept;
  // Exactly count bytes, or an error.
  [[nodiscard]] virtual CError* read(void* dest, int32_t count) noexcept = 0;
  // Up to *count bytes; *count becomes the number read, smaller only at the
  // end of the data. Default: read() of the full count.
  [[nodiscard]] virtual CError* readAvail(void* dest, int32_t* count) noexcept;

  // An int32 byte count, then that many bytes of UTF-8. A count of 0 or less
  // gives the empty string; one above kMaxStringBytes fails after consuming
  // only the count.
  [[nodiscard]] CError* readString(CString& s) noexcept;
  // An int32 byte count, then the bytes. The array changes only on success.
  [[nodiscard]] CError* readBlob(CByteArray& a) noexcept;
  // Skips one blob.
  [[nodiscard]] CError* skipBlob() noexcept;
  // A zlib block with the given id; the content replaces out, which changes
  // only on success. The whole zlib stream is checked, its check value
  // included. The stream is read ahead by up to 32 KiB: a block is the last
  // thing read from its source.
  [[nodiscard]] CError* readCompressedData(CByteArray& out, uint32_t expectedId) noexcept;
  // A QRAZ block with the given id; the content replaces out, which changes
  // only on success. Raw sizes above kMaxQrazRawSize are refused.
  [[nodiscard]] CError* readCompressedDataQRAZ(CByteArray& out, uint32_t expectedId) noexcept;
};

} // namespace orv
