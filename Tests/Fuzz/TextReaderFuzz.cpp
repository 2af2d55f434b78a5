// The text reader over arbitrary bytes: raw characters, lexical characters
// and tokens in an order the input chooses, in every encoding and line-feed
// mode, with a directive handler that reads through the lexical level.
// Input: byte 0 picks the encoding (low 2 bits), noComments (bit 2) and
// visible line feeds (bit 3); byte 1 gives the number of operation bytes
// (low 4 bits) that follow; the rest is the text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CTextReader.h"
#include "FuzzSupport.h"

namespace {

using orv::fuzz::check;

class CFuzzReader : public orv::CTextReader {
public:
  orv::CError* skipLine() noexcept override {
    check(isDirective(), "handler runs outside a directive");
    for (;;) {
      uint32_t c = 0;
      if (orv::CError* err = readChar(&c))
        return err;
      if (c == 0 || c == '\n')
        return nullptr;
    }
  }
  int32_t pending() const noexcept { return pushedChars.count(); }
  bool atEnd() const noexcept { return bytesLeft == 0 && pushedChars.isEmpty(); }
};

void checkPlace(const CFuzzReader& r) {
  check(r.currentLine() >= 1 && r.currentPos() >= 0, "place out of range");
}

void checkLocation(const orv::CTextLocation& at, const CFuzzReader& r) {
  check(at.fileName == &r.name(), "location names another file");
  check(at.line >= 1 && at.pos >= 0, "location out of range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20))
    return 0;
  const int32_t encoding = data[0] & 3;
  const bool noComments = (data[0] & 4) != 0;
  const bool lineFeeds = (data[0] & 8) != 0;
  size_t opCount = data[1] & 15;
  if (opCount > size - 2)
    opCount = size - 2;
  const uint8_t* ops = data + 2;
  const uint8_t* text = ops + opCount;
  const int32_t textSize = int32_t(size - 2 - opCount);

  CFuzzReader reader;
  check(reader.openBytes(text, textSize, "fuzz", noComments, encoding) == nullptr, "open failed");
  if (lineFeeds) {
    reader.skipNextLineFeed = false;
    reader.skipLineFeeds = false;
  }

  // Every step takes at least one character, so the text runs out.
  const int64_t limit = 8 * int64_t(textSize) + 64;
  orv::CError* err = nullptr;
  int64_t step = 0;
  for (; step < limit && err == nullptr; ++step) {
    const uint8_t op = opCount ? ops[step % int64_t(opCount)] : 0;
    orv::CString out;
    orv::CTextLocation at;
    const bool mode = reader.skipLineFeeds;
    uint32_t c = 1;
    switch (op & 7) {
      case 0:
        c = reader.readRawChar();
        break;
      case 1:
      case 2:
        err = reader.readChar(&c);
        break;
      case 3:
        err = reader.parseId(out, &at, op & 8 ? '-' : 0, op & 16 ? 0x20AC : '.');
        break;
      case 4:
        err = reader.parseStr(out, &at, (op & 8) != 0);
        break;
      case 5:
        err = reader.parseUnquoted(out, &at);
        break;
      case 6:
        reader.skipNextLineFeed = reader.skipLineFeeds = (op & 8) != 0;
        err = reader.readChar(&c);
        break;
      default:
        c = reader.readRawChar();
        if (c != 0 && (op & 8))
          reader.unreadChar(c);
        c = reader.readRawChar();
        break;
    }
    checkPlace(reader);
    check(reader.pending() <= 8, "given-back characters pile up");
    if (err == nullptr && (op & 7) >= 3 && (op & 7) <= 5) {
      check(reader.skipLineFeeds == mode && reader.skipNextLineFeed == mode,
            "a token routine changed the line-feed mode");
      if (!out.isEmpty() || (op & 7) == 4)
        checkLocation(at, reader);
      // An empty value may leave its terminator; skip it as a caller would.
      if (out.isEmpty())
        c = reader.readRawChar();
    }
    if (reader.atEnd())
      break;
  }
  orv::CError::release(err);
  check(step < limit, "reading did not come to an end");
  return 0;
}
