#pragma once

#include "Core/CAttrValue.h"
#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

// Attribute name -> value, ordered by CString::compare. Holds an object's
// attributes and the data of every event. A value keeps its address while its
// entry exists; looking up an absent name with operator[] or entry() inserts
// an empty value.
class CAttrMap : public CMap<CString, CAttrValue> {
  using Base = CMap<CString, CAttrValue>;

public:
  CAttrMap() noexcept {}
  CAttrMap(const CAttrMap& other) : Base(other) {}
  CAttrMap& operator=(const CAttrMap& other) {
    Base::operator=(other);
    return *this;
  }
  CAttrMap(CAttrMap&& other) noexcept : Base(static_cast<Base&&>(other)) {}
  CAttrMap& operator=(CAttrMap&& other) noexcept {
    Base::operator=(static_cast<Base&&>(other));
    return *this;
  }

  // The value of name, or null when absent (nothing is inserted).
  CAttrValue* findValue(const CString& name) const noexcept;
  CAttrValue* findValue(const char* name) const noexcept;
  // The value of name, inserted empty when absent.
  CAttrValue& entry(const CString& name) { return findOrInsert(name)->value; }

  // Stores the text classified (CAttrValue::setFromString) under name.
  void setFromString(const CString& name, const CString& text);
  // The text form of name; false when absent or without one.
  bool getText(const char* name, CString& out) const noexcept;
};

} // namespace orv
