#include "Core/CString.h"

#include <algorithm>
#include <charconv>
#include <cwchar>
#include <limits>

#include "Core/COrvMemAllocator.h"
#include "Core/CStringArray.h"

namespace orv {

constinit const CString emptyString{CString::ConstantInit{}};

static_assert(sizeof(wchar_t) == sizeof(uint32_t), "32-bit units are handed to the wide C routines");

namespace {

inline int32_t unitBytes(bool wide) { return wide ? 4 : 1; }

inline const wchar_t* asWchar(const void* p) { return static_cast<const wchar_t*>(p); }

inline bool isBlank(uint32_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

inline bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Code value of a unit: 8-bit units unsigned, 32-bit units as they are.
inline uint32_t code(uint8_t u) { return u; }
inline uint32_t code(uint32_t u) { return u; }
inline uint32_t code(char c) { return uint8_t(c); }

template <class T>
const T* unitsOf(const CString& s) {
  return static_cast<const T*>(s.data());
}

// Position of the first occurrence of pattern (plen > 0) at or after from, by
// code value, or -1.
template <class T, class P>
int32_t findUnits(const T* text, int32_t len, const P* pattern, int32_t plen, int32_t from) {
  for (int32_t i = from; i <= len - plen; ++i) {
    int32_t j = 0;
    while (j < plen && code(text[i + j]) == code(pattern[j]))
      ++j;
    if (j == plen)
      return i;
  }
  return -1;
}

template <class T, class P>
int32_t findLastUnits(const T* text, const P* pattern, int32_t plen, int32_t start) {
  for (int32_t i = start; i >= 0; --i) {
    int32_t j = 0;
    while (j < plen && code(text[i + j]) == code(pattern[j]))
      ++j;
    if (j == plen)
      return i;
  }
  return -1;
}

// Glob matching with one back-tracking point: on a mismatch the text run
// taken by the most recent '*' grows by one. Equivalent to trying every split
// recursively, without the recursion and its worst-case blow-up.
template <class T, class P>
bool matchUnits(const T* text, int32_t len, const P* pattern, int32_t pos) {
  const P* p = pattern;
  const P* starPattern = nullptr;
  int32_t starPos = 0;
  for (;;) {
    if (*p == '*') {
      while (*p == '*')
        ++p;
      if (*p == 0)
        return true;
      starPattern = p;
      starPos = pos;
      continue;
    }
    if (pos < len) {
      if (*p != 0 && (*p == '?' || code(*p) == code(text[pos]))) {
        ++p;
        ++pos;
        continue;
      }
    } else if (*p == 0) {
      return true;
    }
    if (starPattern == nullptr || starPos >= len)
      return false;
    pos = ++starPos;
    p = starPattern;
  }
}

template <class P>
bool matchDispatch(const CString& text, const P* pattern, int32_t start) {
  if (pattern == nullptr)
    return false;
  const int32_t len = text.length();
  if (start < 0)
    start = 0;
  if (start > len)
    start = len;
  if (text.isWide())
    return matchUnits(unitsOf<uint32_t>(text), len, pattern, start);
  return matchUnits(unitsOf<uint8_t>(text), len, pattern, start);
}

template <class T>
int32_t parseInt(const T* s, int32_t len, int32_t defaultValue, bool* ok) {
  int32_t i = 0;
  bool negative = false;
  if (len > 0 && s[0] == '-') {
    negative = true;
    i = 1;
  }
  bool hex = false;
  if (i < len && s[i] == '0') {
    if (i + 1 == len) {
      if (ok)
        *ok = true;
      return 0;
    }
    if (s[i + 1] == 'x' || s[i + 1] == 'X') {
      hex = true;
      i += 2;
    } else {
      i += 1;
    }
  } else if (i < len && (s[i] == '#' || s[i] == '$')) {
    hex = true;
    i += 1;
  }
  bool good = i < len;
  uint32_t value = 0;
  for (; good && i < len; ++i) {
    const uint32_t c = code(s[i]);
    uint32_t digit;
    if (isDigit(c))
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else {
      good = false;
      break;
    }
    value = value * (hex ? 16u : 10u) + digit;
  }
  if (ok)
    *ok = good;
  if (!good)
    return defaultValue;
  return int32_t(negative ? 0u - value : value);
}

// Turns the parts of a real number that the grammar accepted into a double,
// correctly rounded and independent of the C locale.
class CRealBuilder {
public:
  ~CRealBuilder() {
    if (mText != mInline)
      COrvMemAllocator::free(mText);
  }

  template <class T>
  double build(const T* intDigits, int32_t intCount, const T* fracDigits, int32_t fracCount,
               bool hasExponent, bool negativeExponent, int64_t exponent) {
    const int64_t size = int64_t(intCount) + fracCount + 32;
    if (size > int64_t(sizeof mInline))
      mText = static_cast<char*>(COrvMemAllocator::allocate(uint64_t(size)));
    char* out = mText;
    // Leading zeros carry nothing; they also must not hide the magnitude.
    while (intCount > 0 && intDigits[0] == '0') {
      ++intDigits;
      --intCount;
    }
    *out++ = '0';
    for (int32_t i = 0; i < intCount; ++i)
      *out++ = char(intDigits[i]);
    if (fracCount > 0) {
      *out++ = '.';
      for (int32_t i = 0; i < fracCount; ++i)
        *out++ = char(fracDigits[i]);
    }
    if (hasExponent) {
      *out++ = 'e';
      if (negativeExponent)
        *out++ = '-';
      out = std::to_chars(out, mText + size, exponent).ptr;
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(mText, out, value);
    if (r.ec == std::errc::result_out_of_range) {
      // Decimal magnitude of the first significant digit decides: overflow or underflow.
      int64_t magnitude;
      if (intCount > 0) {
        magnitude = intCount - 1;
      } else {
        int32_t zeros = 0;
        while (zeros < fracCount && fracDigits[zeros] == '0')
          ++zeros;
        magnitude = -int64_t(zeros) - 1;
      }
      magnitude += negativeExponent ? -exponent : exponent;
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
  }

private:
  char mInline[128];
  char* mText = mInline;
};

// Parses zero-terminated units; consumed receives the number of units the
// grammar took (the whole text on success).
template <class T>
double parseReal(const T* s, bool* ok, int32_t* consumed) {
  int32_t i = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '-' || s[0] == '+')
    ++i;
  const int32_t intStart = i;
  while (isDigit(code(s[i])))
    ++i;
  int32_t intCount = i - intStart;
  int32_t fracStart = 0;
  int32_t fracCount = 0;
  bool hasExponent = false;
  bool negativeExponent = false;
  int64_t exponent = 0;
  bool good = false;

  auto readExponent = [&]() {
    ++i; // the 'e'
    if (s[i] == '-') {
      negativeExponent = true;
      ++i;
    } else if (s[i] == '+') {
      ++i;
    }
    const int32_t expStart = i;
    while (isDigit(code(s[i]))) {
      // Far beyond any finite double; kept bounded.
      if (exponent < 1000000000)
        exponent = exponent * 10 + (code(s[i]) - '0');
      ++i;
    }
    if (i == expStart)
      return; // no digit: the value without exponent
    hasExponent = true;
    good = s[i] == 0;
  };

  const uint32_t c = code(s[i]);
  if (c == 0) {
    good = intCount > 0;
  } else if (c == '.' || c == ',') {
    ++i;
    if (isDigit(code(s[i]))) {
      fracStart = i;
      while (isDigit(code(s[i])))
        ++i;
      fracCount = i - fracStart;
      const uint32_t d = code(s[i]);
      if (d == 0)
        good = true;
      else if (d == 'e' || d == 'E')
        readExponent();
      else
        fracCount = 0; // the fraction is dropped
    }
  } else if (c == 'e' || c == 'E') {
    if (intCount > 0)
      readExponent();
  }

  if (consumed)
    *consumed = i;
  if (ok)
    *ok = good;
  CRealBuilder builder;
  const double value = builder.build(s + intStart, intCount, s + fracStart, fracCount, hasExponent,
                                     negativeExponent, exponent);
  return negative ? -value : value;
}

// Digits of a magnitude in a radix, most significant first, into the end of
// buf; returns the first digit.
char* formatMagnitude(uint64_t magnitude, uint32_t radix, char* end) {
  char* p = end;
  do {
    const uint32_t digit = uint32_t(magnitude % radix);
    *--p = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
    magnitude /= radix;
  } while (magnitude != 0);
  return p;
}

CString formatInteger(int64_t value, int32_t minDigits, int32_t radix) {
  if (radix < 2 || radix > 36)
    radix = 10;
  if (minDigits > 129)
    minDigits = 129;
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
  char buf[160];
  char* const end = buf + sizeof buf - 1;
  *end = 0;
  char* p = formatMagnitude(magnitude, uint32_t(radix), end);
  const int32_t width = negative ? minDigits - 1 : minDigits;
  while (end - p < width)
    *--p = '0';
  if (negative)
    *--p = '-';
  return CString(p);
}

} // namespace

// ---------------------------------------------------------------- storage

CString::CString(const char* text) noexcept : mData(mInline), mCapacity(0), mLength(0), mWide(0) {
  initExact(text ? text : "", text ? int32_t(std::strlen(text)) : 0, false);
}

CString::CString(const char* text, const CString& tail) noexcept : CString(text) {
  append(tail);
}

void CString::initExact(const void* units, int32_t length, bool wide) noexcept {
  const int64_t bytes = int64_t(length + 1) * unitBytes(wide);
  if (bytes > kInlineBytes) {
    mData = COrvMemAllocator::allocate(uint64_t(bytes));
    mCapacity = int32_t(bytes);
  }
  mWide = wide ? 1 : 0;
  mLength = length;
  std::memcpy(mData, units, size_t(bytes - unitBytes(wide)));
  if (wide)
    static_cast<uint32_t*>(mData)[length] = 0;
  else
    static_cast<uint8_t*>(mData)[length] = 0;
}

void CString::freeBlock() noexcept {
  COrvMemAllocator::free(mData);
}

void CString::grow(int64_t needed, bool keep) noexcept {
  const size_t used = size_t(mLength + 1) * size_t(unitBytes(mWide));
  if (isInline()) {
    void* block = COrvMemAllocator::allocate(uint64_t(needed));
    if (keep)
      std::memcpy(block, mInline, used);
    mData = block;
    mCapacity = int32_t(needed);
    return;
  }
  const int64_t capacity = mCapacity;
  const int64_t grown = mWide ? needed + 4 * (capacity / 16) + 32 : needed + capacity / 4 + 8;
  // A move copies only the units in use, not the whole old block.
  void* block = COrvMemAllocator::allocate(uint64_t(grown));
  if (keep)
    std::memcpy(block, mData, used);
  COrvMemAllocator::free(mData);
  mData = block;
  mCapacity = int32_t(grown);
}

void CString::makeWide(int32_t n) noexcept {
  if (mWide)
    return;
  if (n < 0)
    n = 0;
  if (n > mLength)
    n = mLength;
  const int64_t needed = 4 * (int64_t(mLength) + 1);
  const auto* source = static_cast<const uint8_t*>(mData);
  void* oldBlock = nullptr;
  if (isInline() ? needed > kInlineBytes : mCapacity < needed) {
    // The units are widened straight from the old storage into the new block.
    if (!isInline())
      oldBlock = mData;
    mData = COrvMemAllocator::allocate(uint64_t(needed));
    mCapacity = int32_t(needed);
  }
  auto* target = static_cast<uint32_t*>(mData);
  target[n] = 0;
  for (int32_t i = n - 1; i >= 0; --i)
    target[i] = source[i];
  if (oldBlock)
    COrvMemAllocator::free(oldBlock);
  mWide = 1;
}

void CString::makeNarrow() noexcept {
  if (!mWide)
    return;
  const auto* source = static_cast<const uint32_t*>(mData);
  auto* target = static_cast<uint8_t*>(mData);
  for (int32_t i = 0; i <= mLength; ++i)
    target[i] = uint8_t(source[i]);
  mWide = 0;
}

void CString::setWide(const uint32_t* codes) noexcept {
  int32_t n = 0;
  if (codes)
    while (codes[n] != 0)
      ++n;
  if (isInline()) {
    initExact(codes, n, true);
    return;
  }
  // A string that already owns a block keeps it.
  setLength(0, false);
  makeWide(0);
  setLength(n, false);
  std::memcpy(mData, codes, size_t(n) * 4);
}

// ---------------------------------------------------------------- assignment

void CString::assign(const CString& other) noexcept {
  if (&other == this)
    return;
  if (mWide != other.mWide) {
    setLength(0, false);
    if (other.mWide)
      makeWide(0);
    else
      makeNarrow();
  }
  setLength(other.mLength, false);
  std::memcpy(mData, other.mData, size_t(other.mLength) * size_t(unitBytes(mWide)));
}

void CString::assignNarrow(const char* text) noexcept {
  if (text == nullptr)
    text = "";
  if (ownsPointer(text)) {
    const CString copy(text);
    assignNarrow(copy.narrowData());
    return;
  }
  if (mWide) {
    setLength(0, false);
    makeNarrow();
  }
  const int32_t n = int32_t(std::strlen(text));
  setLength(n, false);
  std::memcpy(mData, text, size_t(n));
}

// Self-appends, every case with a 32-bit side, and 8-bit appends that grow.
void CString::appendMixed(const CString& other) noexcept {
  const int32_t oldLength = mLength;
  const int32_t count = other.mLength;
  if (&other == this) {
    setLength(oldLength + count, true);
    std::memcpy(static_cast<uint8_t*>(mData) + size_t(oldLength) * unitBytes(mWide), mData,
                size_t(count) * unitBytes(mWide));
    return;
  }
  if (!mWide && other.mWide)
    makeWide(oldLength);
  setLength(oldLength + count, true);
  if (mWide == other.mWide) {
    std::memcpy(static_cast<uint8_t*>(mData) + size_t(oldLength) * unitBytes(mWide), other.mData,
                size_t(count) * unitBytes(mWide));
  } else {
    // 32-bit target, 8-bit source.
    auto* target = static_cast<uint32_t*>(mData) + oldLength;
    const auto* source = static_cast<const uint8_t*>(other.mData);
    for (int32_t i = 0; i < count; ++i)
      target[i] = source[i];
  }
}

void CString::appendText(const char* text, int32_t count) noexcept {
  if (ownsPointer(text)) {
    const CString copy(text);
    append(copy);
    return;
  }
  const int32_t oldLength = mLength;
  setLength(oldLength + count, true);
  if (mWide) {
    auto* target = static_cast<uint32_t*>(mData) + oldLength;
    for (int32_t i = 0; i < count; ++i)
      target[i] = uint8_t(text[i]);
  } else {
    std::memcpy(static_cast<uint8_t*>(mData) + oldLength, text, size_t(count));
  }
}

void CString::appendRange(const CString& src, int32_t start, int32_t count) noexcept {
  if (count <= 0)
    return;
  if (&src == this) {
    const CString part = mid(start, count);
    append(part);
    return;
  }
  const int32_t oldLength = mLength;
  if (!mWide && src.mWide)
    makeWide(oldLength);
  setLength(oldLength + count, true);
  if (mWide == src.mWide) {
    const int32_t b = unitBytes(mWide);
    std::memcpy(static_cast<uint8_t*>(mData) + size_t(oldLength) * b,
                static_cast<const uint8_t*>(src.mData) + size_t(start) * b, size_t(count) * b);
  } else {
    auto* target = static_cast<uint32_t*>(mData) + oldLength;
    const auto* source = static_cast<const uint8_t*>(src.mData) + start;
    for (int32_t i = 0; i < count; ++i)
      target[i] = source[i];
  }
}

CString CString::copyNarrow(const CString& source) noexcept {
  if (!source.mWide)
    return source;
  CString result;
  result.setLength(source.mLength, false);
  const auto* units = source.wideData();
  uint8_t* target = result.narrowBuffer();
  for (int32_t i = 0; i < source.mLength; ++i)
    target[i] = uint8_t(units[i]);
  return result;
}

// ---------------------------------------------------------------- comparison

int32_t CString::compareWide(const CString& a, const CString& b) noexcept {
  if (a.mWide && b.mWide)
    return std::wcscmp(asWchar(a.mData), asWchar(b.mData));
  // Mixed widths: 8-bit units unsigned, 32-bit units as signed values.
  for (int32_t i = 0;; ++i) {
    const int64_t x = a.mWide ? int64_t(int32_t(a.wideData()[i])) : int64_t(uint8_t(a.narrowData()[i]));
    const int64_t y = b.mWide ? int64_t(int32_t(b.wideData()[i])) : int64_t(uint8_t(b.narrowData()[i]));
    if (x == 0)
      return y == 0 ? 0 : -1;
    if (x != y)
      return (y == 0 || y < x) ? 1 : -1;
  }
}

bool CString::isEqual(const char* text) const noexcept {
  if (text == nullptr)
    text = "";
  for (int32_t i = 0; i < mLength; ++i) {
    if (text[i] == 0 || charAt(i) != uint8_t(text[i]))
      return false;
  }
  return text[mLength] == 0;
}

// ---------------------------------------------------------------- substrings

CString CString::mid(int32_t start, int32_t count) const noexcept {
  CString result;
  if (start < 0)
    start = 0;
  if (start >= mLength || count == 0 || count < -1)
    return result;
  if (count == -1 || count > mLength - start)
    count = mLength - start;
  result.initExact(static_cast<const uint8_t*>(mData) + size_t(start) * unitBytes(mWide), count,
                   mWide != 0);
  return result;
}

int32_t CString::find(const CString& pattern, int32_t from) const noexcept {
  if (from < 0)
    from = 0;
  const int32_t plen = pattern.mLength;
  if (plen == 0 || from >= mLength)
    return -1;
  if (!mWide && !pattern.mWide) {
    const char* hit = std::strstr(narrowData() + from, pattern.narrowData());
    return hit ? int32_t(hit - narrowData()) : -1;
  }
  if (mWide && pattern.mWide) {
    const wchar_t* hit = std::wcsstr(asWchar(mData) + from, asWchar(pattern.mData));
    return hit ? int32_t(hit - asWchar(mData)) : -1;
  }
  if (mWide)
    return findUnits(wideData(), mLength, unitsOf<uint8_t>(pattern), plen, from);
  return findUnits(unitsOf<uint8_t>(*this), mLength, pattern.wideData(), plen, from);
}

int32_t CString::findLast(const CString& pattern, int32_t from) const noexcept {
  const int32_t plen = pattern.mLength;
  if (plen == 0 || plen > mLength)
    return -1;
  int32_t start = from;
  if (from == -1 || int64_t(from) + plen > mLength)
    start = mLength - plen;
  if (mWide) {
    if (pattern.mWide)
      return findLastUnits(wideData(), pattern.wideData(), plen, start);
    return findLastUnits(wideData(), unitsOf<uint8_t>(pattern), plen, start);
  }
  if (pattern.mWide)
    return findLastUnits(unitsOf<uint8_t>(*this), pattern.wideData(), plen, start);
  return findLastUnits(unitsOf<uint8_t>(*this), unitsOf<uint8_t>(pattern), plen, start);
}

void CString::replaceRange(int32_t start, int32_t count, const CString& with) noexcept {
  if (&with == this) {
    const CString copy(with);
    replaceRange(start, count, copy);
    return;
  }
  if (start < 0)
    start = 0;
  if (count < 0)
    count = 0;
  const CString tail = mid(int32_t(std::min<int64_t>(int64_t(start) + count, mLength)), -1);
  if (start < mLength)
    setLength(start, true);
  append(with);
  append(tail);
}

void CString::replaceRange(int32_t start, int32_t count, const char* with) noexcept {
  const CString text(with);
  replaceRange(start, count, text);
}

void CString::replaceAll(const char* what, const char* with) noexcept {
  if (what == nullptr || what[0] == 0)
    return;
  if (with == nullptr)
    with = "";
  const int32_t wlen = int32_t(std::strlen(what));
  auto next = [&](int32_t from) {
    if (from >= mLength)
      return int32_t(-1);
    if (mWide)
      return findUnits(wideData(), mLength, what, wlen, from);
    const char* hit = std::strstr(narrowData() + from, what);
    return hit ? int32_t(hit - narrowData()) : int32_t(-1);
  };
  int32_t hit = next(0);
  if (hit < 0)
    return;
  // Built aside, so what and with may point into this string.
  CString result;
  if (mWide)
    result.makeWide(0);
  int32_t done = 0;
  while (hit >= 0) {
    result.appendRange(*this, done, hit - done);
    result.append(with);
    done = hit + wlen;
    hit = next(done);
  }
  result.appendRange(*this, done, mLength - done);
  assign(result);
}

void CString::splitAt(CString& prefix, CString& rest) const noexcept {
  int32_t colon = -1;
  for (int32_t i = 0; i < mLength; ++i) {
    if (charAt(i) == ':') {
      colon = i;
      break;
    }
  }
  if (colon < 0) {
    rest.assign(*this);
    prefix.setLength(0, false);
    return;
  }
  const CString head = mid(0, colon);
  const CString tail = mid(colon + 1, -1);
  prefix.assign(head);
  rest.assign(tail);
}

CString CString::trim() const noexcept {
  int32_t first = 0;
  int32_t last = mLength;
  while (first < last && isBlank(charAt(first)))
    ++first;
  while (last > first && isBlank(charAt(last - 1)))
    --last;
  return mid(first, last - first);
}

CString CString::toLower() const noexcept {
  CString result(*this);
  for (int32_t i = 0; i < mLength; ++i) {
    const uint32_t c = charAt(i);
    if (c >= 'A' && c <= 'Z')
      result.setCharAt(i, c + ('a' - 'A'));
  }
  return result;
}

// ---------------------------------------------------------------- wildcards

bool CString::matchesWildcard(const CString& pattern) const noexcept {
  if (pattern.mWide)
    return matchWildcard(*this, pattern.wideData(), 0);
  return matchWildcard(*this, pattern.narrowData(), 0);
}

bool matchWildcard(const CString& text, const char* pattern, int32_t start) noexcept {
  return matchDispatch(text, reinterpret_cast<const uint8_t*>(pattern), start);
}

bool matchWildcard(const CString& text, const uint32_t* pattern, int32_t start) noexcept {
  return matchDispatch(text, pattern, start);
}

// ---------------------------------------------------------------- numbers

int32_t CString::toInt(int32_t defaultValue, bool* ok) const noexcept {
  if (mWide)
    return parseInt(wideData(), mLength, defaultValue, ok);
  return parseInt(unitsOf<uint8_t>(*this), mLength, defaultValue, ok);
}

double CString::toDouble(bool* ok) const noexcept {
  bool good = false;
  int32_t consumed = 0;
  const double value = mWide ? parseReal(wideData(), &good, &consumed)
                             : parseReal(unitsOf<uint8_t>(*this), &good, &consumed);
  // A zero unit inside the text ends the parse early; that is not the whole text.
  if (ok)
    *ok = good && consumed == mLength;
  return value;
}

double CString::toDoubleNarrow(const char* text, bool* ok) noexcept {
  if (text == nullptr)
    text = "";
  return parseReal(reinterpret_cast<const uint8_t*>(text), ok, nullptr);
}

double CString::toDoubleWide(const uint32_t* text, bool* ok) noexcept {
  static const uint32_t empty = 0;
  return parseReal(text ? text : &empty, ok, nullptr);
}

bool CString::toBool(bool defaultValue, bool* ok) const noexcept {
  if (mLength == 1 && charAt(0) == '0') {
    if (ok)
      *ok = true;
    return false;
  }
  if (isEqual("false")) {
    if (ok)
      *ok = true;
    return false;
  }
  if (mLength == 1 && charAt(0) == '1') {
    if (ok)
      *ok = true;
    return true;
  }
  if (isEqual("true")) {
    if (ok)
      *ok = true;
    return true;
  }
  bool good = false;
  const double x = toDouble(&good);
  if (ok)
    *ok = good;
  if (!good)
    return defaultValue;
  return x >= 0.5 || x <= -0.5;
}

CString CString::fromInt(int32_t value, int32_t minDigits, int32_t radix) noexcept {
  return formatInteger(value, minDigits, radix);
}

CString CString::fromInt16(int16_t value, int32_t minDigits, int32_t radix) noexcept {
  return formatInteger(value, minDigits, radix);
}

CString CString::fromInt64(int64_t value, int32_t minDigits, int32_t radix) noexcept {
  return formatInteger(value, minDigits, radix);
}

CString CString::formatFixed(int64_t scaled, int32_t decimals) noexcept {
  if (decimals < 1)
    decimals = 1;
  if (decimals > 20)
    decimals = 20;
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
  char digits[24];
  char* const end = digits + sizeof digits;
  char* p = formatMagnitude(magnitude, 10, end);
  while (end - p < decimals)
    *--p = '0';
  const int32_t count = int32_t(end - p);
  char text[48];
  char* out = text;
  if (negative)
    *out++ = '-';
  if (count == decimals)
    *out++ = '0';
  for (int32_t i = 0; i < count - decimals; ++i)
    *out++ = p[i];
  *out++ = '.';
  for (int32_t i = count - decimals; i < count; ++i)
    *out++ = p[i];
  *out = 0;
  return CString(text);
}

void CString::split(CStringArray& out, uint32_t separator, bool skipEmpty, bool clearFirst) const {
  if (clearFirst)
    out.clear();
  const int32_t n = mLength;
  if (n == 0)
    return;
  // In 8-bit text a separator above 255 is never found.
  const bool searchable = mWide || separator <= 255;
  int32_t start = 0;
  for (;;) {
    int32_t i = start;
    if (searchable) {
      while (i < n && charAt(i) != separator)
        ++i;
    } else {
      i = n;
    }
    if (i < n) {
      if (i > start)
        out.add(mid(start, i - start));
      else if (!skipEmpty)
        out.add("");
      start = i + 1;
      continue;
    }
    if (start < n)
      out.add(mid(start, -1));
    else if (!skipEmpty)
      out.add(""); // the text ended with a separator
    return;
  }
}

} // namespace orv
