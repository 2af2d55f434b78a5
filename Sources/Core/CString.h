#pragma once

#include <cstdint>
#include <cstring>

#include "Core/CCheckedObject.h"

namespace orv {

class CStringArray;

// The library's text type. Characters are 8-bit units (codes 0..255) or 32-bit
// units (code points); the unit at index length is always a zero unit of the
// current width. Up to 27 bytes of units live inside the object; longer text
// takes a pool block, which is kept (and never shrinks) until destruction.
// A string only becomes 32-bit when wide text is stored in it; nothing narrows
// it on its own.
class CString : public CCheckedObject {
public:
  static constexpr int32_t kInlineBytes = 27;

  CString() noexcept : mData(mInline), mCapacity(0), mLength(0), mWide(0) { mInline[0] = 0; }
  // An empty string built at compile time (for constant-initialised statics).
  struct ConstantInit {};
  constexpr explicit CString(ConstantInit) noexcept
      : mData(mInline), mCapacity(0), mLength(0), mInline{}, mWide(0) {}
  // An exactly sized copy: inline when it fits, else a block of the bytes needed.
  CString(const CString& other) noexcept : mData(mInline), mCapacity(0), mLength(0), mWide(0) {
    if (other.isInline()) {
      std::memcpy(mInline, other.mInline, kInlineBytes);
      mLength = other.mLength;
      mWide = other.mWide;
    } else {
      initExact(other.mData, other.mLength, other.mWide != 0);
    }
  }
  CString(const char* text) noexcept; // implicit on purpose
  // The plain text followed by the string.
  CString(const char* text, const CString& tail) noexcept;
  ~CString() {
    if (!isInline())
      freeBlock();
  }

  CString& operator=(const CString& other) noexcept {
    assign(other);
    return *this;
  }
  CString& operator=(const char* text) noexcept {
    assignNarrow(text);
    return *this;
  }

  // --- plain reads
  int32_t length() const noexcept { return mLength; }
  bool isEmpty() const noexcept { return mLength == 0; }
  bool isWide() const noexcept { return mWide != 0; }
  // Code of the character at i (0 <= i <= length).
  uint32_t charAt(int32_t i) const noexcept {
    return mWide ? static_cast<const uint32_t*>(mData)[i] : static_cast<const uint8_t*>(mData)[i];
  }
  uint32_t operator[](int32_t i) const noexcept { return charAt(i); }
  const void* data() const noexcept { return mData; }
  // The units as a plain string; meaningful while the string is 8-bit.
  const char* narrowData() const noexcept { return static_cast<const char*>(mData); }
  // The units as zero-terminated 32-bit codes; meaningful while the string is 32-bit.
  const uint32_t* wideData() const noexcept { return static_cast<const uint32_t*>(mData); }
  // Writable units, for callers that fill the string after setLength.
  uint8_t* narrowBuffer() noexcept { return static_cast<uint8_t*>(mData); }
  uint32_t* wideBuffer() noexcept { return static_cast<uint32_t*>(mData); }
  // Whether the units live in the object itself.
  bool isInline() const noexcept { return mData == mInline; }
  // Bytes of the pool block; meaningful only while the string is not inline.
  int32_t capacity() const noexcept { return mCapacity; }

  // Stores a code at i (0 <= i < length); a code above 255 widens the string.
  void setCharAt(int32_t i, uint32_t code) noexcept {
    if (!mWide && code > 255)
      makeWide(mLength);
    if (mWide)
      static_cast<uint32_t*>(mData)[i] = code;
    else
      static_cast<uint8_t*>(mData)[i] = uint8_t(code);
  }

  // --- storage and width
  // Room for n characters of the current width, length n, terminator at n.
  // With keep the units up to the old length stay; without, the content up to
  // n is undefined.
  void setLength(int32_t n, bool keep) noexcept {
    if (n < 0)
      n = 0;
    if (mWide) {
      if (4 * (int64_t(n) + 1) > room())
        grow(4 * (int64_t(n) + 1), keep);
      static_cast<uint32_t*>(mData)[n] = 0;
    } else {
      if (int64_t(n) + 1 > room())
        grow(int64_t(n) + 1, keep);
      static_cast<uint8_t*>(mData)[n] = 0;
    }
    mLength = n;
  }
  // Converts the first n units (n = the current length, or 0 on an empty
  // string) from 8-bit to 32-bit units in place. No change on a 32-bit string.
  void makeWide(int32_t n) noexcept;
  // Keeps the low 8 bits of every unit. The storage stays as it is.
  void makeNarrow() noexcept;
  // Builds the string from zero-terminated 32-bit codes, sized exactly; the
  // result is always 32-bit.
  void setWide(const uint32_t* codes) noexcept;

  // --- assignment and appending
  void assign(const CString& other) noexcept;
  // Always leaves an 8-bit string.
  void assignNarrow(const char* text) noexcept;
  // Appends the other's characters; 32-bit if either side is. Appending a
  // string to itself appends one copy of its former content.
  void append(const CString& other) noexcept {
    if ((mWide | other.mWide) != 0 || &other == this) {
      appendMixed(other);
      return;
    }
    const int32_t oldLength = mLength;
    const int64_t n = int64_t(oldLength) + other.mLength;
    if (n >= room()) {
      appendMixed(other);
      return;
    }
    auto* units = static_cast<uint8_t*>(mData);
    std::memcpy(units + oldLength, other.mData, size_t(other.mLength));
    units[n] = 0;
    mLength = int32_t(n);
  }
  // Appends the plain string's characters (widened when this string is 32-bit).
  // An 8-bit append that needs no move is done here, where the length of a
  // literal folds; memmove covers text in this string's own storage.
  void append(const char* text) noexcept {
    if (text == nullptr)
      return;
    const size_t count = std::strlen(text);
    const int32_t oldLength = mLength;
    const int64_t n = int64_t(oldLength) + int64_t(count);
    if (mWide || n >= room()) {
      appendText(text, int32_t(count));
      return;
    }
    auto* units = static_cast<uint8_t*>(mData);
    std::memmove(units + oldLength, text, count);
    units[n] = 0;
    mLength = int32_t(n);
  }
  CString& operator+=(const CString& other) noexcept {
    append(other);
    return *this;
  }
  CString& operator+=(const char* text) noexcept {
    append(text);
    return *this;
  }
  // Appends one ASCII character.
  void appendChar(char c) noexcept {
    const int32_t n = mLength;
    setLength(n + 1, true);
    if (mWide)
      static_cast<uint32_t*>(mData)[n] = uint8_t(c);
    else
      static_cast<uint8_t*>(mData)[n] = uint8_t(c);
  }
  // count units of src from start (both within src) appended to this string.
  void appendRange(const CString& src, int32_t start, int32_t count) noexcept;

  CString operator+(const char* text) const noexcept {
    CString result(*this);
    result.append(text);
    return result;
  }
  CString operator+(const CString& other) const noexcept {
    CString result(*this);
    result.append(other);
    return result;
  }

  // --- UTF-8
  static constexpr uint32_t kReplacementChar = 0xFFFD;

  // Reads one character of UTF-8 at p, which lies before end (null end: the
  // bytes end at a zero byte, and nothing past it is read). Sets code and
  // returns the bytes taken, at least 1. An invalid sequence gives
  // kReplacementChar (and valid false): a byte that cannot lead is taken
  // alone; a missing or bad continuation ends the sequence before it, so the
  // next character starts there; an overlong form, a surrogate or a code
  // above U+10FFFF is taken whole. Every code it gives can be encoded.
  // Every UTF-8 decoder of the library goes through this function.
  static int32_t decodeUTF8Char(const uint8_t* p, const uint8_t* end, uint32_t& code,
                                bool* valid = nullptr) noexcept;

  // Replaces the content by the decoded UTF-8 text (decodeUTF8Char); 8-bit
  // while every code is at most 255. A zero byte ends the text. Null gives an
  // empty string.
  void setUTF8(const char* text) noexcept;
  // The same for count bytes; a zero byte within them also ends the text.
  void setUTF8(const char* bytes, int32_t count) noexcept;

  // Appends the pieces between separators to out (cleared first when
  // clearFirst). Empty pieces are kept unless skipEmpty; an empty string gives
  // no piece.
  void split(CStringArray& out, uint32_t separator, bool skipEmpty, bool clearFirst) const;

  // A copy forced to 8-bit units (each unit keeps its low 8 bits).
  static CString copyNarrow(const CString& source) noexcept;

  // --- comparison
  // Three-way order of character codes, whatever the widths: < 0, 0 or > 0.
  static int32_t compare(const CString& a, const CString& b) noexcept {
    if (!a.mWide && !b.mWide) {
      if (a.mLength == b.mLength)
        return std::memcmp(a.mData, b.mData, size_t(a.mLength));
      return std::strcmp(a.narrowData(), b.narrowData());
    }
    return compareWide(a, b);
  }
  // Whether the units equal the plain string's bytes one for one.
  bool isEqual(const char* text) const noexcept;
  // True when the string differs from the plain string.
  bool compare(const char* text) const noexcept { return !isEqual(text); }

  friend bool operator==(const CString& a, const CString& b) noexcept {
    return a.mLength == b.mLength && compare(a, b) == 0;
  }
  friend bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
  friend bool operator==(const CString& a, const char* b) noexcept { return a.isEqual(b); }
  friend bool operator!=(const CString& a, const char* b) noexcept { return !a.isEqual(b); }

  // --- substrings, search and editing
  // count characters from start; -1 or a count past the end takes the rest.
  // An empty result is 8-bit; otherwise the result has the source's width.
  CString mid(int32_t start, int32_t count = -1) const noexcept;
  // First occurrence at or after from, or -1.
  int32_t find(const CString& pattern, int32_t from = 0) const noexcept;
  // Last occurrence starting at or before from (-1: anywhere), or -1.
  int32_t findLast(const CString& pattern, int32_t from = -1) const noexcept;
  void replaceRange(int32_t start, int32_t count, const CString& with) noexcept;
  void replaceRange(int32_t start, int32_t count, const char* with) noexcept;
  // Replaces every occurrence, left to right; inserted text is not searched again.
  void replaceAll(const char* what, const char* with) noexcept;
  // Splits at the first ':'; without one the prefix is emptied and rest is the whole text.
  void splitAt(CString& prefix, CString& rest) const noexcept;
  // Without leading and trailing TAB, LF, CR and SPACE.
  CString trim() const noexcept;
  // 'A'..'Z' become 'a'..'z'; every other unit stays.
  CString toLower() const noexcept;

  // --- wildcards: '*' any run, '?' one character, everything else itself.
  bool matchesWildcard(const CString& pattern) const noexcept;

  // --- numbers
  // Optional '-', then decimal digits or hex digits after "0x", "#" or "$".
  // On failure the default is returned and ok is false.
  int32_t toInt(int32_t defaultValue = 0, bool* ok = nullptr) const noexcept;
  // Optional sign, digits, '.' or ',' with fraction digits, exponent. On
  // failure the value read so far is returned and ok is false.
  double toDouble(bool* ok = nullptr) const noexcept;
  static double toDoubleNarrow(const char* text, bool* ok) noexcept;
  static double toDoubleWide(const uint32_t* text, bool* ok) noexcept;
  // "0", "false", "1", "true", or a number (true when |x| >= 0.5).
  bool toBool(bool defaultValue = false, bool* ok = nullptr) const noexcept;

  static CString fromInt(int32_t value, int32_t minDigits = 0, int32_t radix = 10) noexcept;
  static CString fromInt16(int16_t value, int32_t minDigits = 0, int32_t radix = 10) noexcept;
  static CString fromInt64(int64_t value, int32_t minDigits = 0, int32_t radix = 10) noexcept;
  // Decimal text of scaled / 10^decimals with exactly decimals digits after '.'.
  static CString formatFixed(int64_t scaled, int32_t decimals) noexcept;

private:
  // Usable bytes: the inline buffer's, or the pool block's as asked for.
  int64_t room() const noexcept { return isInline() ? kInlineBytes : mCapacity; }
  void grow(int64_t needed, bool keep) noexcept;
  // Appends count characters of a plain string: growth, a 32-bit target, and
  // text that lives in this string's own storage.
  void appendText(const char* text, int32_t count) noexcept;
  void appendMixed(const CString& other) noexcept;
  void freeBlock() noexcept;
  // Initialises a string that holds nothing yet with exactly sized units.
  void initExact(const void* units, int32_t length, bool wide) noexcept;
  // Whether p lies in this string's storage (inline buffer or pool block).
  bool ownsPointer(const void* p) const noexcept {
    const auto* begin = static_cast<const uint8_t*>(mData);
    const auto* q = static_cast<const uint8_t*>(p);
    return q >= begin && q < begin + room();
  }
  static int32_t compareWide(const CString& a, const CString& b) noexcept;

  void* mData;
  int32_t mCapacity;
  int32_t mLength;
  alignas(4) uint8_t mInline[kInlineBytes];
  uint8_t mWide;
};

// The one process-wide empty string, usable from any static initialiser.
// Never modify it.
extern constinit const CString emptyString;

// Whether text from start to its end matches the whole zero-terminated pattern.
bool matchWildcard(const CString& text, const char* pattern, int32_t start) noexcept;
bool matchWildcard(const CString& text, const uint32_t* pattern, int32_t start) noexcept;

} // namespace orv
