#pragma once

#include <cstdint>

#include "Core/CString.h"

namespace orv {

class CAttrValue;
class CError;
class CObject;

// A class's attribute handler: runs when the attribute named in the class
// record is set on an object of that class.
using CAttrHandler = CError* (*)(CObject* object, CAttrValue& value);

// One attribute value: the kind it was given plus cached conversions to the
// other forms. Getters convert on first read and keep the result; a failed
// conversion stores nothing and leaves the caller's output as it was.
class CAttrValue {
public:
  enum Kind : uint8_t { kBool = 0, kReal = 1, kInt = 2, kText = 3, kPointer = 4, kEmpty = 5 };
  enum Flag : uint8_t {
    kBoolValid = 0x01,
    kRealValid = 0x02,
    kIntValid = 0x04,
    kTextValid = 0x08,
    kPtrValid = 0x10,
    kFormMask = 0x1F,
    kQueued = 0x20,          // in the owning object's pending-handler list
    kHandlerResolved = 0x40, // `handler` looked up in the class record
    kHandlerMask = 0x60,
  };

  CAttrValue() noexcept {}
  // A copy of the value alone: not queued and with no handler resolved.
  CAttrValue(const CAttrValue& other) noexcept;
  // Copies kind, valid forms and form bits; keeps this entry's handler bits,
  // handler and list link.
  CAttrValue& operator=(const CAttrValue& other) noexcept;

  // The setters replace the kind and every form bit; the handler bits stay.
  void setBool(bool value) noexcept;
  void setReal(double value) noexcept;
  void setInt(int32_t value) noexcept;
  void setText(const CString& value) noexcept;
  void setPointer(void* value) noexcept;
  void setEmpty() noexcept;
  // Classifies the text: a canonical decimal integer becomes int, exactly
  // "true"/"false" bool, other non-empty text text, the empty text empty.
  void setFromString(const CString& text) noexcept;

  // True and the form (cached) on success; false and the output untouched
  // when the stored value has no such form.
  bool getBool(bool& out) noexcept;
  bool getReal(double& out) noexcept;
  bool getInt(int32_t& out) noexcept;
  bool getText(CString& out) noexcept;
  // Only a pointer value has a pointer form.
  bool getPointer(void*& out) const noexcept;
  // The cached text form after conversion, or null; valid until the value changes.
  const CString* textForm() noexcept;

  // The handler bits, kept by the owning object.
  bool isQueued() const noexcept { return (mFlags & kQueued) != 0; }
  void setQueued(bool queued) noexcept {
    mFlags = uint8_t(queued ? (mFlags | kQueued) : (mFlags & ~kQueued));
  }
  bool isHandlerResolved() const noexcept { return (mFlags & kHandlerResolved) != 0; }
  // Stores the class handler found for this entry (null: the class has none).
  void resolveHandler(CAttrHandler found) noexcept {
    handler = found;
    mFlags |= kHandlerResolved;
  }

  Kind kind() const noexcept { return Kind(mKind); }
  uint8_t flags() const noexcept { return mFlags; }
  bool isEmpty() const noexcept { return mKind == kEmpty; }

  // Real-to-integer rule of the conversions: half away from zero, saturating,
  // NaN giving 0.
  static int32_t roundToInt(double x) noexcept;
  static int64_t roundToInt64(double x) noexcept;
  // Fixed point with four decimals ("1.5000", "-0.2500").
  static CString formatReal(double x) noexcept;

  // The owning object's pending-handler list and resolved handler.
  CAttrValue* nextPending = nullptr;
  CAttrHandler handler = nullptr;

private:
  void setKind(Kind kind, uint8_t formBit) noexcept {
    mKind = kind;
    mFlags = uint8_t((mFlags & kHandlerMask) | formBit);
  }
  void copyValueFrom(const CAttrValue& other) noexcept;

  double mRealValue = 0.0;
  void* mPtrValue = nullptr;
  int32_t mIntValue = 0;
  CString mTextValue;
  uint8_t mBoolValue = 0;
  uint8_t mKind = kEmpty;
  uint8_t mFlags = 0;
};

} // namespace orv
