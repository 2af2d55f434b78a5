#pragma once

#include <cstdint>

#include "Core/CPtrArray.h"
#include "Core/CString.h"

namespace orv {

// A list of strings, each its own pool block, 8 slots inline. Growing the
// count appends empty strings; shrinking, removing and clearing delete them.
class CStringArray : public CPtrArray<CString> {
  using Base = CPtrArray<CString>;

public:
  CStringArray() noexcept {}
  // Storage of exactly other's count (inline up to 8), then a copy of each string.
  CStringArray(const CStringArray& other);
  CStringArray(CStringArray&& other) noexcept : Base(static_cast<Base&&>(other)) {}
  CStringArray& operator=(const CStringArray& other) {
    assign(other);
    return *this;
  }
  CStringArray& operator=(CStringArray&& other) noexcept {
    Base::operator=(static_cast<Base&&>(other));
    return *this;
  }
  ~CStringArray() = default;

  // Clears, grows by the growth rule to hold other's count, copies each string.
  void assign(const CStringArray& other);

  // Appends an exactly sized copy of the string.
  CString* add(const CString& text);
  // Appends a new 8-bit string made from the plain string.
  CString* add(const char* text);

  // The index of the first string equal to text (widths may differ), or -1.
  int32_t indexOf(const CString& text) const noexcept;
  int32_t indexOf(const char* text) const noexcept;
};

} // namespace orv
