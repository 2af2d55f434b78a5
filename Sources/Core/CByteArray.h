#pragma once

#include <cstdint>

namespace orv {

// A byte buffer with 64 bytes inline. Setting the length discards the
// contents: up to 64 bytes live inline, more in a pool block of exactly the
// length.
class CByteArray {
public:
  static constexpr int32_t kInlineBytes = 64;

  CByteArray() noexcept : length_(0), data_(inline_) {}
  CByteArray(const CByteArray& other);
  // Takes other's pool block (inline bytes are copied); other is left empty.
  CByteArray(CByteArray&& other) noexcept;
  CByteArray& operator=(const CByteArray& other);
  CByteArray& operator=(CByteArray&& other) noexcept;
  ~CByteArray();

  // Makes the buffer n bytes long (n < 0 counts as 0); the contents are undefined.
  void setLength(int32_t n);
  // Makes the buffer a copy of the n bytes at bytes.
  void assign(const void* bytes, int32_t n);

  int32_t length() const noexcept { return length_; }
  bool isEmpty() const noexcept { return length_ == 0; }
  bool isInline() const noexcept { return data_ == inline_; }
  uint8_t* data() noexcept { return data_; }
  const uint8_t* data() const noexcept { return data_; }
  uint8_t& operator[](int32_t index) noexcept { return data_[index]; }
  const uint8_t& operator[](int32_t index) const noexcept { return data_[index]; }

  friend bool operator==(const CByteArray& a, const CByteArray& b) noexcept;

private:
  void moveFrom(CByteArray& other) noexcept;

  int32_t length_;
  uint8_t* data_;
  alignas(16) uint8_t inline_[kInlineBytes];
};

} // namespace orv
