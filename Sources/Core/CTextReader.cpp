#include "Core/CTextReader.h"


#include "Core/CError.h"
#include "Core/CFileReader.h"

namespace orv {

namespace {

constexpr uint32_t kTab = 9;
constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kReturn = 13;

bool isDigit(uint32_t c) noexcept {
  return c >= '0' && c <= '9';
}

bool isLetter(uint32_t c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of a hexadecimal digit, or -1.
int32_t hexDigit(uint32_t c) noexcept {
  if (isDigit(c))
    return int32_t(c - '0');
  if (c >= 'a' && c <= 'f')
    return int32_t(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return int32_t(c - 'A' + 10);
  return -1;
}

// Counters stop at the largest value instead of overflowing.
int32_t saturatedAdd(int32_t value, int64_t step) noexcept {
  const int64_t sum = int64_t(value) + step;
  return sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

} // namespace

// A place as the message arguments file name, line and column.
#define ORV_TEXT_PLACE(at) *(at).fileName, CString::fromInt((at).line), CString::fromInt((at).pos)

CTextReader::CTextReader() noexcept = default;

CTextReader::~CTextReader() = default;

void CTextReader::prepare(const CString& name, bool noComments_, int32_t encoding) noexcept {
  fileName = name;
  noComments = noComments_;
  switch (encoding) {
    case kUTF8:
      decoder = &CTextReader::decodeUTF8;
      break;
    case k32Bit:
      decoder = &CTextReader::decode32Bit;
      break;
    case k8Bit:
      decoder = &CTextReader::decode8Bit;
      break;
    default:
      decoder = &CTextReader::decode16Bit;
      break;
  }
}

void CTextReader::start() noexcept {
  readPtr = text.data();
  bytesLeft = text.length();
  isAtLineStart = true;
  line = 1;
  pos = 0;
  isNewLinePending = false;
  isLineEmpty = true;
  isInDirective = false;
  isFirstOnLine = false;
  isEscaped = false;
  setLineFeedMode(true);
  pushedChars.clear();
}

CError* CTextReader::open(CFileReader& file, bool noComments_, int32_t encoding) noexcept {
  prepare(file.name(), noComments_, encoding);
  text.setLength(0);
  start();
  int32_t size = 0;
  if (CError* err = file.getSizeInt(&size))
    return ORV_ERROR(err);
  text.setLength(size);
  if (CError* err = file.read(text.data(), size)) {
    text.setLength(0);
    start();
    return ORV_ERROR(err);
  }
  start();
  return nullptr;
}

CError* CTextReader::openBytes(const void* bytes, int32_t count, const CString& name,
                               bool noComments_, int32_t encoding) noexcept {
  prepare(name, noComments_, encoding);
  text.assign(bytes, count < 0 ? 0 : count);
  start();
  return nullptr;
}

uint32_t CTextReader::decodeUTF8() noexcept {
  if (bytesLeft <= 0)
    return 0;
  uint32_t c = 0;
  const int32_t n = CString::decodeUTF8Char(readPtr, readPtr + bytesLeft, c);
  readPtr += n;
  bytesLeft -= n;
  return c;
}

uint32_t CTextReader::decode16Bit() noexcept {
  if (bytesLeft < 2)
    return 0;
  const uint32_t c = uint32_t(readPtr[0]) | uint32_t(readPtr[1]) << 8;
  readPtr += 2;
  bytesLeft -= 2;
  return c;
}

uint32_t CTextReader::decode32Bit() noexcept {
  if (bytesLeft < 4)
    return 0;
  const uint32_t c = uint32_t(readPtr[0]) | uint32_t(readPtr[1]) << 8 | uint32_t(readPtr[2]) << 16 |
                     uint32_t(readPtr[3]) << 24;
  readPtr += 4;
  bytesLeft -= 4;
  return c;
}

uint32_t CTextReader::decode8Bit() noexcept {
  if (bytesLeft < 1)
    return 0;
  const uint32_t c = readPtr[0];
  readPtr += 1;
  bytesLeft -= 1;
  return c;
}

uint32_t CTextReader::readRawChar() noexcept {
  for (;;) {
    uint32_t c;
    if (!pushedChars.isEmpty()) {
      const CPushedChar p = pushedChars.last();
      pushedChars.removeAt(pushedChars.count() - 1);
      line = p.line;
      pos = p.pos;
      if (p.isEscaped) {
        // Decoded already: no line, blank or comment meaning any more.
        isFirstOnLine = p.isFirstOnLine;
        isLineEmpty = false;
        isAtLineStart = false;
        return p.code;
      }
      c = p.code;
      isLineEmpty = p.isFirstOnLine;
    } else {
      c = (this->*decoder)();
      if (c == 0) {
        // A zero unit ends the text for good.
        bytesLeft = 0;
        return 0;
      }
      if (isNewLinePending) {
        line = saturatedAdd(line, 1);
        pos = 1;
        isNewLinePending = false;
      } else {
        pos = saturatedAdd(pos, 1);
      }
    }
    if (c == kReturn)
      continue;
    isFirstOnLine = isLineEmpty;
    if (c == kTab) {
      pos = saturatedAdd(pos, (-int64_t(pos)) & 3);
      if (isAtLineStart)
        continue;
      isLineEmpty = false;
      return kTab;
    }
    if (c == kLineFeed) {
      isNewLinePending = true;
      isLineEmpty = true;
      isAtLineStart = true;
      const bool drop = skipNextLineFeed;
      skipNextLineFeed = skipLineFeeds;
      if (drop)
        continue;
      return kLineFeed;
    }
    if (c == ' ' && isAtLineStart)
      continue;
    isAtLineStart = false;
    isLineEmpty = false;
    return c;
  }
}

void CTextReader::unreadChar(uint32_t c, bool escaped) noexcept {
  pushedChars.add(CPushedChar{c, line, pos, isFirstOnLine, escaped});
}

CError* CTextReader::readChar(uint32_t* out) noexcept {
  for (;;) {
    const bool given = !pushedChars.isEmpty() && pushedChars.last().isEscaped;
    const uint32_t c = readRawChar();
    if (given) {
      isEscaped = true;
      *out = c;
      return nullptr;
    }
    if (c == '/' && !noComments && !isInDirective) {
      const CTextLocation slash = location();
      const bool slashFirst = isFirstOnLine;
      const bool mode = skipLineFeeds;
      setLineFeedMode(false);
      const uint32_t d = readRawChar();
      if (d == '/') {
        const uint32_t e = readRawChar();
        if (e == '$') {
          isInDirective = true;
          CError* err = skipLine();
          isInDirective = false;
          if (err)
            return ORV_ERROR(err);
        } else if (e != kLineFeed) {
          uint32_t f;
          do
            f = readRawChar();
          while (f != kLineFeed && f != 0);
        }
        setLineFeedMode(mode);
        continue;
      }
      if (d == '*') {
        if (CError* err = skipCommentBlock(slash))
          return ORV_ERROR(err);
        setLineFeedMode(mode);
        continue;
      }
      setLineFeedMode(mode);
      unreadChar(d);
      line = slash.line;
      pos = slash.pos;
      isFirstOnLine = slashFirst;
      isEscaped = false;
      *out = '/';
      return nullptr;
    }
    if (c == '\\') {
      const CTextLocation backslash = location();
      const bool mode = skipLineFeeds;
      setLineFeedMode(false);
      const uint32_t e = readRawChar();
      setLineFeedMode(mode);
      isEscaped = true;
      switch (e) {
        case 0:
          return ORV_ERROR(nullptr, emptyString,
                           "@orvstr_CTextReader_readChar_PrematureEOF Premature end of file "
                           "(file '%1', line %2, pos %3).",
                           ORV_TEXT_PLACE(backslash));
        case ' ':
        case kTab:
          skipNextLineFeed = true;
          continue;
        case kLineFeed:
          // The line feed is consumed here; the next one stays.
          continue;
        case 'U':
        case 'u':
        case 'x': {
          uint32_t value = 0;
          if (CError* err = readHex(e == 'U' ? 8 : e == 'u' ? 4 : -1, &value, backslash))
            return ORV_ERROR(err);
          *out = value;
          return nullptr;
        }
        case 'b':
          *out = 8;
          return nullptr;
        case 'n':
          *out = kLineFeed;
          return nullptr;
        case 'r':
          *out = kReturn;
          return nullptr;
        case 't':
          *out = kTab;
          return nullptr;
        default:
          *out = e;
          return nullptr;
      }
    }
    isEscaped = false;
    *out = c;
    return nullptr;
  }
}

CError* CTextReader::skipCommentBlock(const CTextLocation& start) noexcept {
  for (;;) {
    uint32_t c = readRawChar();
    while (c == '*') {
      c = readRawChar();
      if (c == '/') {
        isAtLineStart = true;
        return nullptr;
      }
    }
    if (c == 0)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CTextReader_skipCommentBlock_UnfinishedComment Unfinished "
                       "comment (file '%1', line %2, pos %3).",
                       ORV_TEXT_PLACE(start));
  }
}

CError* CTextReader::readHex(int32_t count, uint32_t* value, const CTextLocation& start) noexcept {
  uint32_t result = 0;
  int32_t digits = 0;
  for (;;) {
    const uint32_t c = readRawChar();
    const int32_t digit = hexDigit(c);
    if (digit >= 0) {
      result = result * 16u + uint32_t(digit);
      ++digits;
      if (count != -1 && digits == count) {
        *value = result;
        return nullptr;
      }
      continue;
    }
    if (count != -1)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CTextReader_readHex_InvalidHexValue Invalid hexadecimal "
                       "value (file '%1', line %2, pos %3).",
                       ORV_TEXT_PLACE(start));
    if (digits == 0)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CTextReader_readHex_EmptyHexValue Empty hexadecimal value "
                       "(file '%1', line %2, pos %3).",
                       ORV_TEXT_PLACE(start));
    unreadChar(c);
    *value = result;
    return nullptr;
  }
}

void CTextReader::appendCode(CString& out, uint32_t code) noexcept {
  const int32_t n = out.length();
  out.setLength(n + 1, true);
  out.setCharAt(n, code);
}

CError* CTextReader::parseId(CString& out, CTextLocation* place, uint32_t extraChar1,
                             uint32_t extraChar2) noexcept {
  out = emptyString;
  const bool mode = skipLineFeeds;
  setLineFeedMode(false);
  isAtLineStart = true;
  CTextLocation first;
  for (;;) {
    uint32_t c = 0;
    if (CError* err = readChar(&c))
      return ORV_ERROR(err);
    const bool empty = out.isEmpty();
    if (empty) {
      first = location();
      if (place)
        *place = first;
    }
    if (isDigit(c)) {
      if (empty)
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CTextReader_parseId_InvalidChar Invalid character '%1' "
                         "encountered (file '%2', line %3, pos %4).",
                         CString::fromInt64(int64_t(c)), ORV_TEXT_PLACE(first));
      appendCode(out, c);
      continue;
    }
    if (c != 0 && (isLetter(c) || c == '_' || c == extraChar1 || c == extraChar2)) {
      appendCode(out, c);
      continue;
    }
    if (!empty) {
      if (!(c == kLineFeed && mode && !isEscaped))
        unreadChar(c, isEscaped);
      setLineFeedMode(mode);
      return nullptr;
    }
    if (c == 0 && !isEscaped)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CTextReader_parseId_prematureEOF Premature end of file "
                       "(file '%1', line %2, pos %3).",
                       ORV_TEXT_PLACE(first));
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CTextReader_parseId_InvalidChar Invalid character '%1' "
                     "encountered (file '%2', line %3, pos %4).",
                     CString::fromInt64(int64_t(c)), ORV_TEXT_PLACE(first));
  }
}

CError* CTextReader::parseStr(CString& out, CTextLocation* place, bool allowUnquoted) noexcept {
  out = emptyString;
  const bool comments0 = noComments;
  const bool mode = skipLineFeeds;
  setLineFeedMode(false);
  uint32_t quote = '"';
  int32_t pieces = 0;
  bool inQuotes = false;
  isAtLineStart = true;
  for (;;) {
    uint32_t c = 0;
    if (CError* err = readChar(&c))
      return ORV_ERROR(err);
    if (!inQuotes) {
      if ((c == '"' || c == '\'') && (pieces == 0 || c == quote)) {
        if (isEscaped) {
          appendCode(out, c);
          continue;
        }
        quote = c;
        if (pieces == 0 && place)
          *place = location();
        noComments = true;
        ++pieces;
        inQuotes = true;
        continue;
      }
      if (pieces > 0) {
        if (mode && c == kLineFeed && !isEscaped)
          continue;
        unreadChar(c, isEscaped);
        break;
      }
      if (allowUnquoted) {
        unreadChar(c, isEscaped);
        if (CError* err = parseUnquoted(out, place))
          return ORV_ERROR(err);
        break;
      }
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CTextReader_parseStr_StringStartExpected String's starting "
                       "quote expected (file '%1', line %2, pos %3).",
                       ORV_TEXT_PLACE(location()));
    }
    if (!isEscaped) {
      if (c == quote) {
        // The piece is closed; another may follow.
        noComments = comments0;
        inQuotes = false;
        isAtLineStart = true;
        continue;
      }
      if (c == 0)
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CTextReader_parseStr_PrematureEOF Premature end of file "
                         "when reading string (file '%1', line %2, pos %3).",
                         ORV_TEXT_PLACE(location()));
      if (c == kLineFeed)
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CTextReader_parseStr_UnfinishedLine Unfinished line when "
                         "reading string (file '%1', line %2, pos %3).",
                         ORV_TEXT_PLACE(location()));
    }
    appendCode(out, c);
  }
  setLineFeedMode(mode);
  return nullptr;
}

CError* CTextReader::parseUnquoted(CString& out, CTextLocation* place) noexcept {
  out = emptyString;
  const bool mode = skipLineFeeds;
  setLineFeedMode(false);
  if (place)
    *place = location();
  for (;;) {
    uint32_t c = 0;
    if (CError* err = readChar(&c))
      return ORV_ERROR(err);
    if (c == 0 || c == kLineFeed)
      break;
    if (isDigit(c) || isLetter(c) || c == '-' || c == '_') {
      appendCode(out, c);
      continue;
    }
    unreadChar(c, isEscaped);
    break;
  }
  setLineFeedMode(mode);
  return nullptr;
}

CError* CTextReader::skipLine() noexcept {
  uint32_t c;
  do
    c = readRawChar();
  while (c != kLineFeed && c != 0);
  return nullptr;
}

} // namespace orv
