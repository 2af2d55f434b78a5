#include "Core/CWriteSeqBuffer.h"

#include <cstdio>
#include <cstring>

#include "Core/CByteArray.h"
#include "Core/CError.h"

namespace orv {

CWriteSeqBuffer::CWriteSeqBuffer() noexcept
    : blockSize(kFirstBlockBytes), freeBytes(kFirstBlockBytes), position(firstBlock) {
  blocks.add(CBlock{firstBlock, 0});
}

CWriteSeqBuffer::~CWriteSeqBuffer() {
  releaseBlocks();
}

void CWriteSeqBuffer::releaseBlocks() noexcept {
  for (int32_t i = 1; i < blocks.count(); ++i)
    COrvMemAllocator::free(blocks[i].bytes);
}

void CWriteSeqBuffer::reset() noexcept {
  releaseBlocks();
  blocks.clear();
  blocks.add(CBlock{firstBlock, 0});
  blockSize = kFirstBlockBytes;
  freeBytes = kFirstBlockBytes;
  position = firstBlock;
}

int32_t CWriteSeqBuffer::nextBlockSize() const noexcept {
  return blocks.count() < kSmallBlockLimit ? kSmallBlockBytes : kLargeBlockBytes;
}

void CWriteSeqBuffer::openBlock(int32_t used, int32_t s) noexcept {
  blocks.last().used = used;
  auto* bytes = static_cast<uint8_t*>(COrvMemAllocator::allocate(uint64_t(s)));
  blocks.add(CBlock{bytes, 0});
  blockSize = s;
  freeBytes = s;
  position = bytes;
}

CError* CWriteSeqBuffer::write(const void* src, int32_t count) noexcept {
  if (count <= 0)
    return nullptr;
  auto* bytes = static_cast<const uint8_t*>(src);
  if (freeBytes >= count) {
    std::memcpy(position, bytes, size_t(count));
    position += count;
    freeBytes -= count;
    return nullptr;
  }
  if (freeBytes > 0)
    std::memcpy(position, bytes, size_t(freeBytes));
  bytes += freeBytes;
  const int32_t rest = count - freeBytes;
  int32_t s = nextBlockSize();
  if (rest > s)
    s = rest;
  openBlock(blockSize, s);
  std::memcpy(position, bytes, size_t(rest));
  position += rest;
  freeBytes -= rest;
  return nullptr;
}

// Encodes straight into the blocks. Before each character a block with
// fewer than 2 (8-bit text) or 4 (32-bit text) bytes left is closed with the
// bytes used in it and a new one opened, so the terminator always fits.
void CWriteSeqBuffer::writeText(const uint8_t* narrow, const uint32_t* wide, bool withNul) noexcept {
  const int32_t room = wide ? 4 : 2;
  uint8_t* w = position;
  for (int32_t i = 0;; ++i) {
    if (freeBytes - int32_t(w - position) < room) {
      openBlock(blockSize - freeBytes + int32_t(w - position), nextBlockSize());
      w = position;
    }
    const uint32_t c = wide ? wide[i] : narrow[i];
    if (c == 0)
      break;
    w += encodeUTF8(c, w);
  }
  if (withNul)
    *w++ = 0;
  freeBytes -= int32_t(w - position);
  position = w;
}

CError* CWriteSeqBuffer::writeNarrowUTF8(const char* text, bool withNul) noexcept {
  writeText(reinterpret_cast<const uint8_t*>(text), nullptr, withNul);
  return nullptr;
}

CError* CWriteSeqBuffer::writeWideUTF8(const uint32_t* text, bool withNul) noexcept {
  writeText(nullptr, text, withNul);
  return nullptr;
}

int32_t CWriteSeqBuffer::getSize() const noexcept {
  int64_t total = blockSize - freeBytes;
  for (int32_t i = 0; i + 1 < blocks.count(); ++i)
    total += blocks[i].used;
  return int32_t(total);
}

void CWriteSeqBuffer::copyTo(void* dest) const noexcept {
  auto* out = static_cast<uint8_t*>(dest);
  const int32_t last = blocks.count() - 1;
  for (int32_t i = 0; i < last; ++i) {
    std::memcpy(out, blocks[i].bytes, size_t(blocks[i].used));
    out += blocks[i].used;
  }
  std::memcpy(out, blocks[last].bytes, size_t(blockSize - freeBytes));
}

void CWriteSeqBuffer::getData(CByteArray& target) noexcept {
  target.setLength(getSize());
  uint8_t* out = target.data();
  const int32_t last = blocks.count() - 1;
  for (int32_t i = 0; i < last; ++i) {
    std::memcpy(out, blocks[i].bytes, size_t(blocks[i].used));
    out += blocks[i].used;
    if (i > 0)
      COrvMemAllocator::free(blocks[i].bytes);
  }
  std::memcpy(out, blocks[last].bytes, size_t(blockSize - freeBytes));
  if (last > 0)
    COrvMemAllocator::free(blocks[last].bytes);
  blocks.clear();
  blocks.add(CBlock{firstBlock, 0});
  blockSize = kFirstBlockBytes;
  freeBytes = kFirstBlockBytes;
  position = firstBlock;
}

CError* CWriteSeqBuffer::writeTo(COutputStream& target) const noexcept {
  const int32_t last = blocks.count() - 1;
  for (int32_t i = 0; i < last; ++i) {
    if (CError* err = target.write(blocks[i].bytes, blocks[i].used))
      return ORV_ERROR(err);
  }
  if (CError* err = target.write(blocks[last].bytes, blockSize - freeBytes))
    return ORV_ERROR(err);
  return nullptr;
}

void CWriteSeqBuffer::dump() const noexcept {
  const int32_t last = blocks.count() - 1;
  for (int32_t i = 0; i <= last; ++i)
    std::fwrite(blocks[i].bytes, 1, size_t(i < last ? blocks[i].used : blockSize - freeBytes), stdout);
  std::fflush(stdout);
}

} // namespace orv
