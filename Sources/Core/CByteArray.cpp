#include "Core/CByteArray.h"

#include <cstring>

#include "Core/COrvMemAllocator.h"

namespace orv {

CByteArray::CByteArray(const CByteArray& other) : CByteArray() {
  assign(other.data_, other.length_);
}

CByteArray::CByteArray(CByteArray&& other) noexcept : CByteArray() {
  moveFrom(other);
}

CByteArray& CByteArray::operator=(const CByteArray& other) {
  if (this != &other)
    assign(other.data_, other.length_);
  return *this;
}

CByteArray& CByteArray::operator=(CByteArray&& other) noexcept {
  if (this != &other) {
    setLength(0);
    moveFrom(other);
  }
  return *this;
}

CByteArray::~CByteArray() {
  if (data_ != inline_)
    COrvMemAllocator::free(data_);
}

void CByteArray::setLength(int32_t n) {
  if (n < 0)
    n = 0;
  if (data_ != inline_)
    COrvMemAllocator::free(data_);
  data_ = n <= kInlineBytes ? inline_ : static_cast<uint8_t*>(COrvMemAllocator::allocate(uint64_t(n)));
  length_ = n;
}

void CByteArray::assign(const void* bytes, int32_t n) {
  if (n <= 0) {
    setLength(0);
    return;
  }
  const auto src = reinterpret_cast<uintptr_t>(bytes);
  const auto own = reinterpret_cast<uintptr_t>(data_);
  if (src < own || src >= own + uint64_t(length_)) {
    setLength(n);
    std::memcpy(data_, bytes, size_t(n));
    return;
  }
  // The source lies in this buffer: copy before the old block goes.
  uint8_t* old = data_;
  if (n <= kInlineBytes) {
    std::memmove(inline_, bytes, size_t(n));
    data_ = inline_;
  } else {
    data_ = static_cast<uint8_t*>(COrvMemAllocator::allocate(uint64_t(n)));
    std::memcpy(data_, bytes, size_t(n));
  }
  if (old != inline_ && old != data_)
    COrvMemAllocator::free(old);
  length_ = n;
}

void CByteArray::moveFrom(CByteArray& other) noexcept {
  // This array is empty and inline here.
  if (other.data_ != other.inline_) {
    data_ = other.data_;
  } else if (other.length_ > 0) {
    std::memcpy(inline_, other.inline_, size_t(other.length_));
  }
  length_ = other.length_;
  other.data_ = other.inline_;
  other.length_ = 0;
}

bool operator==(const CByteArray& a, const CByteArray& b) noexcept {
  return a.length_ == b.length_ && (a.length_ == 0 || std::memcmp(a.data_, b.data_, size_t(a.length_)) == 0);
}

} // namespace orv
