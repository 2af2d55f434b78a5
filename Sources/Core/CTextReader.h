#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/CArray.h"
#include "Core/CByteArray.h"
#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

class CError;
class CFileReader;

// A place in a text, for messages. fileName points to the reader's name.
struct CTextLocation {
  int32_t line = 0;
  int32_t pos = 0;
  const CString* fileName = nullptr;
};

// Reads a whole text file into memory and hands it out one character at a
// time, keeping the line and column (tabs to multiples of 4) of each.
//
// Raw level (readRawChar): carriage returns are dropped, blanks at the start
// of a line are skipped, and line feeds are dropped while skipLineFeeds is
// set (the default). Lexical level (readChar): "//" and "/* */" comments
// removed, "//$" lines handed to skipLine, backslash escapes decoded. Token
// routines on top: identifiers, quoted strings (adjacent pieces joined) and
// unquoted values. Character code 0 is the end of the text.
class CTextReader : public CCheckedObject {
public:
  enum Encoding : int32_t { kUTF8 = 0, k16Bit = 1, k32Bit = 2, k8Bit = 3 };

  // A character given back, read again before any new one.
  struct CPushedChar {
    uint32_t code;
    int32_t line;
    int32_t pos;
    bool isFirstOnLine;
    // Came from an escape: it is handed out again as it is.
    bool isEscaped;
  };

  CTextReader() noexcept;
  virtual ~CTextReader();
  CTextReader(const CTextReader&) = delete;
  CTextReader& operator=(const CTextReader&) = delete;

  // Reads the whole file, which must be at its start, into memory; the file
  // may be closed or handed over afterwards. encoding: kUTF8, k16Bit
  // (little-endian units, also any unknown value), k32Bit or k8Bit.
  [[nodiscard]] CError* open(CFileReader& file, bool noComments, int32_t encoding) noexcept;
  // The same over a copy of count bytes, under the given name.
  [[nodiscard]] CError* openBytes(const void* bytes, int32_t count, const CString& name, bool noComments,
                                  int32_t encoding) noexcept;

  // Next character of the raw level; 0 at the end, every time.
  uint32_t readRawChar() noexcept;
  // Puts c back with the current line and column; last in, first out. An
  // escaped character comes back as it is, without its escape.
  void unreadChar(uint32_t c, bool escaped = false) noexcept;

  // Next character with comments removed and escapes decoded; 0 at the end.
  [[nodiscard]] CError* readChar(uint32_t* c) noexcept;
  // Reads up to and including "*/"; start is the comment's "/".
  [[nodiscard]] CError* skipCommentBlock(const CTextLocation& start) noexcept;
  // count digits (4 or 8), or -1 for as many as follow; start is the escape's
  // backslash.
  [[nodiscard]] CError* readHex(int32_t count, uint32_t* value, const CTextLocation& start) noexcept;
  // Letters, "_" and the two extra characters, then digits as well. Blanks
  // before it are skipped; place (may be null) gets its first character.
  [[nodiscard]] CError* parseId(CString& out, CTextLocation* place, uint32_t extraChar1,
                                uint32_t extraChar2) noexcept;
  // Pieces in single or double quotes, joined; with allowUnquoted also a
  // value of letters, digits, "-" and "_". place (may be null) gets the
  // first quote. Escaped characters inside quotes are text, a line feed or
  // a zero among them.
  [[nodiscard]] CError* parseStr(CString& out, CTextLocation* place, bool allowUnquoted) noexcept;
  [[nodiscard]] CError* parseUnquoted(CString& out, CTextLocation* place) noexcept;

  // Runs for a "//$" line while "/" starts no comment; this one skips the
  // rest of the line.
  [[nodiscard]] virtual CError* skipLine() noexcept;

  int32_t currentLine() const noexcept { return line; }
  int32_t currentPos() const noexcept { return pos; }
  CTextLocation location() const noexcept { return CTextLocation{line, pos, &fileName}; }
  const CString& name() const noexcept { return fileName; }
  // The character last returned by readChar came from an escape.
  bool wasEscaped() const noexcept { return isEscaped; }
  bool isDirective() const noexcept { return isInDirective; }

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

protected:
  using Decoder = uint32_t (CTextReader::*)() noexcept;

  uint32_t decodeUTF8() noexcept;
  uint32_t decode16Bit() noexcept;
  uint32_t decode32Bit() noexcept;
  uint32_t decode8Bit() noexcept;

  void prepare(const CString& name, bool noComments, int32_t encoding) noexcept;
  void start() noexcept;
  void setLineFeedMode(bool skip) noexcept { skipNextLineFeed = skipLineFeeds = skip; }
  // Appends code, widening out when needed.
  static void appendCode(CString& out, uint32_t code) noexcept;

  bool isAtLineStart = true;
  bool noComments = false;

public:
  bool isFirstOnLine = false;

protected:
  CString fileName;
  Decoder decoder = &CTextReader::decodeUTF8;
  CByteArray text;
  const uint8_t* readPtr = nullptr;
  int32_t bytesLeft = 0;
  int32_t line = 1;
  int32_t pos = 0;
  bool isNewLinePending = false;
  bool isLineEmpty = true;
  bool isInDirective = false;

public:
  // Line-feed mode: while skipLineFeeds is set every line feed is dropped;
  // skipNextLineFeed drops the next one and then takes the mode again. Set
  // both to false after open to see line ends.
  bool skipNextLineFeed = true;
  bool skipLineFeeds = true;

protected:
  bool isEscaped = false;
  CArray<CPushedChar, 4> pushedChars;
};

} // namespace orv
