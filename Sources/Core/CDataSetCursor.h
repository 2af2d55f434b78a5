#pragma once

#include <cstdint>

namespace orv {

class CError;

// A read position in the node bytes of a compiled data set. Every read is
// checked against the end; a failed read leaves the position unchanged.
//
// Nodes: kind 0 (element) u16 A, A x {u16 name, u16 value}, u16 C,
// C x {u16 tag, u16 name, node}; any other kind (data node) u16 type,
// u32 L, L bytes of template data (u32 root tag and an element node).
class CDataSetCursor {
public:
  // Deeper nesting is refused, so loading never runs out of stack.
  static constexpr int32_t kMaxDepth = 256;

  CDataSetCursor() noexcept : mBegin(nullptr), mPos(nullptr), mEnd(nullptr) {}
  CDataSetCursor(const uint8_t* data, int32_t size) noexcept
      : mBegin(data), mPos(data), mEnd(data + (size > 0 ? size : 0)) {}

  bool readU8(uint8_t& out) noexcept {
    if (mEnd - mPos < 1)
      return false;
    out = *mPos++;
    return true;
  }
  bool readU16(uint16_t& out) noexcept {
    if (mEnd - mPos < 2)
      return false;
    out = uint16_t(mPos[0] | mPos[1] << 8);
    mPos += 2;
    return true;
  }
  bool readU32(uint32_t& out) noexcept {
    if (mEnd - mPos < 4)
      return false;
    out = uint32_t(mPos[0]) | uint32_t(mPos[1]) << 8 | uint32_t(mPos[2]) << 16 | uint32_t(mPos[3]) << 24;
    mPos += 4;
    return true;
  }
  bool skip(uint32_t count) noexcept {
    if (uint64_t(mEnd - mPos) < count)
      return false;
    mPos += count;
    return true;
  }

  const uint8_t* position() const noexcept { return mPos; }
  int32_t offset() const noexcept { return int32_t(mPos - mBegin); }
  int32_t remaining() const noexcept { return int32_t(mEnd - mPos); }

  // The errors of the node reader: the data ends early, a string index is
  // not below stringCount, nesting is too deep, a template does not hold an
  // element.
  [[nodiscard]] CError* truncated() const;
  [[nodiscard]] CError* badString(uint32_t index, int32_t stringCount) const;
  [[nodiscard]] CError* tooDeep() const;
  [[nodiscard]] CError* badTemplate() const;

  // Walks one node (after a u32 root tag when withRootTag) and every node
  // below it, template data included, checking lengths, counts and string
  // indices; creates nothing. On success the cursor is past the node.
  [[nodiscard]] CError* checkNode(int32_t stringCount, bool withRootTag, int32_t depth);

private:
  [[nodiscard]] CError* checkString(int32_t stringCount);

  const uint8_t* mBegin;
  const uint8_t* mPos;
  const uint8_t* mEnd;
};

} // namespace orv
