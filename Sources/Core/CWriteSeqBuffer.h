#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Core/COutputStream.h"

namespace orv {

class CByteArray;

// An output stream that collects its bytes in memory, in a chain of blocks
// that grows without moving bytes already written. The first 1024 bytes live
// inside the object; then five blocks of 2048 bytes, then 32768-byte blocks
// (or the rest of a larger write). Writing never fails.
class CWriteSeqBuffer : public COrvMemAllocator, public COutputStream {
public:
  static constexpr int32_t kFirstBlockBytes = 1024;
  static constexpr int32_t kSmallBlockBytes = 2048;
  static constexpr int32_t kLargeBlockBytes = 32768;
  static constexpr int32_t kSmallBlockLimit = 6; // blocks present before large ones

  struct CBlock {
    uint8_t* bytes;
    int32_t used; // not kept up to date for the last block
  };

  CWriteSeqBuffer() noexcept;
  ~CWriteSeqBuffer() override;
  CWriteSeqBuffer(const CWriteSeqBuffer&) = delete;
  CWriteSeqBuffer& operator=(const CWriteSeqBuffer&) = delete;

  // Appends count bytes (nothing for count <= 0); returns null.
  [[nodiscard]] CError* write(const void* src, int32_t count) noexcept override;
  [[nodiscard]] CError* writeNarrowUTF8(const char* text, bool withNul) noexcept override;
  [[nodiscard]] CError* writeWideUTF8(const uint32_t* text, bool withNul) noexcept override;

  // Bytes written since construction or the last reset.
  int32_t getSize() const noexcept;
  // Moves the content into target as one run and empties the buffer.
  void getData(CByteArray& target) noexcept;
  // Writes the content block by block to target; the buffer is unchanged.
  [[nodiscard]] CError* writeTo(COutputStream& target) const noexcept;
  // Empties the buffer; the record array keeps its capacity.
  void reset() noexcept;
  // Copies the content to dest, which holds getSize() bytes.
  void copyTo(void* dest) const noexcept;
  // Writes the content to standard output.
  void dump() const noexcept;

  int32_t blockCount() const noexcept { return blocks.count(); }
  const CBlock& block(int32_t i) const noexcept { return blocks[i]; }
  int32_t currentBlockSize() const noexcept { return blockSize; }
  int32_t currentFree() const noexcept { return freeBytes; }
  int32_t recordCapacity() const noexcept { return blocks.capacity(); }

private:
  // Closes the current block with `used` bytes and opens one of s bytes.
  void openBlock(int32_t used, int32_t s) noexcept;
  int32_t nextBlockSize() const noexcept;
  // Either narrow or wide is the text.
  void writeText(const uint8_t* narrow, const uint32_t* wide, bool withNul) noexcept;
  void releaseBlocks() noexcept;

  int32_t blockSize;
  int32_t freeBytes;
  uint8_t* position;
  CArray<CBlock, 4> blocks;
  alignas(16) uint8_t firstBlock[kFirstBlockBytes];
};

} // namespace orv
