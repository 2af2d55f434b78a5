#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CByteArray;

// The messages waiting for one editor: owned blocks, oldest first, with a
// bound on the bytes they hold. A block that would pass the bound makes room
// by dropping the oldest visualisation blocks first (newer records follow),
// then the oldest other blocks; a block larger than the bound on its own is
// dropped. No lock: the base connector holds its queue lock around every call.
class CParamInterfaceQueue : public COrvMemAllocator {
public:
  static constexpr int64_t kDefaultMaxBytes = int64_t(1) << 20;
  // What a block costs beyond its bytes (its array and entry).
  static constexpr int64_t kBlockOverhead = 96;

  explicit CParamInterfaceQueue(int64_t maxBytes = kDefaultMaxBytes) noexcept : maxBytes(maxBytes) {}
  ~CParamInterfaceQueue();
  CParamInterfaceQueue(const CParamInterfaceQueue&) = delete;
  CParamInterfaceQueue& operator=(const CParamInterfaceQueue&) = delete;

  // Takes the block's bytes (the block is left empty); an empty block is
  // ignored. Returns how many blocks were dropped to keep the bound.
  int32_t push(CByteArray& block, bool isViz);
  // Moves the oldest block into out (emptied first); false when none.
  bool pop(CByteArray& out) noexcept;
  // The length of the oldest block; 0 when none.
  int32_t peekSize() const noexcept;

  int32_t count() const noexcept { return live; }
  int64_t bytes() const noexcept { return byteCount; }
  int64_t getMaxBytes() const noexcept { return maxBytes; }
  // Blocks dropped over the queue's life.
  int64_t droppedCount() const noexcept { return dropped; }

private:
  struct CEntry {
    CByteArray* block;
    bool viz;
  };

  static int64_t cost(const CByteArray& block) noexcept;
  // Drops the oldest live block of the kind (viz) or of any kind; false
  // when there is none.
  bool dropOldest(bool vizOnly) noexcept;
  void dropAt(int32_t index) noexcept;
  // Skips dropped entries at the head; compacts or clears the array.
  void trimHead() noexcept;

  CArray<CEntry, 8> entries;
  int32_t head = 0;
  // No visualisation block lives before this index.
  int32_t vizFrom = 0;
  int32_t live = 0;
  int64_t byteCount = 0;
  int64_t maxBytes;
  int64_t dropped = 0;
};

} // namespace orv
