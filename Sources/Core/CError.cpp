#include "Core/CError.h"

#include <cstdio>

#include "Core/CLog.h"
#include "Core/CUTF8String.h"

namespace orv {

namespace {

constexpr int32_t kMaxLogLineBytes = 1023;

// Length of file without a trailing source or header extension.
size_t baseLength(const char* file) noexcept {
  const size_t n = std::strlen(file);
  for (const char* ext : {".cpp", ".hpp", ".h"}) {
    const size_t e = std::strlen(ext);
    if (n > e && std::memcmp(file + n - e, ext, e) == 0)
      return n - e;
  }
  return n;
}

// The message without its "@orvstr_..." identifier.
CString messageText(const CString& message) noexcept {
  if (message.charAt(0) == '@') {
    const int32_t blank = message.find(" ");
    if (blank >= 0)
      return message.mid(blank + 1);
  }
  return message;
}

} // namespace

CString formatMessage(const CString& text, const CString* const* args, int32_t count) noexcept {
  CString result;
  const int32_t n = text.length();
  int32_t run = 0; // start of the characters not yet copied
  int32_t i = 0;
  while (i < n) {
    if (text.charAt(i) != '%') {
      ++i;
      continue;
    }
    if (i > run)
      result.appendRange(text, run, i - run);
    if (i + 1 >= n)
      return result; // a '%' at the end ends the text
    const uint32_t c = text.charAt(i + 1);
    if (c == '%') {
      result.appendChar('%');
    } else if (c >= '1' && c <= '9') {
      const int32_t k = int32_t(c - '1');
      if (k < count && args[k] != nullptr)
        result.append(*args[k]);
    }
    i += 2;
    run = i;
  }
  if (n > run)
    result.appendRange(text, run, n - run);
  return result;
}

CString formatMessage(const CString& text, const CStringArray& args) noexcept {
  return formatMessage(text, args.items(), args.count());
}

CError* CError::add(CError* error, const char* file, int32_t line, const CString& context,
                    const CString& message, const CString& a1, const CString& a2, const CString& a3,
                    const CString& a4, const CString& a5) noexcept {
  if (error == nullptr)
    error = orvNew<CError>();
  if (!message.isEmpty()) {
    const CString* const args[5] = {&a1, &a2, &a3, &a4, &a5};
    error->lines.add(formatMessage(messageText(message), args, 5));
  } else if (error->lines.isEmpty()) {
    error->lines.add(""); // line 0 is always the message line
  }
  if (file == nullptr)
    file = "";
  CString location;
  const size_t fileLength = baseLength(file);
  location.setLength(int32_t(fileLength), false);
  std::memcpy(location.narrowBuffer(), file, fileLength);
  location += "( ";
  location += CString::fromInt(line);
  if (context.isEmpty()) {
    location += " )";
  } else {
    location += " ) // ";
    location += context;
  }
  error->lines.add(location);
  return error;
}

void CError::release(CError* error) noexcept { orvDelete(error); }

void logAndRelease(CError* error) noexcept {
  if (error == nullptr)
    return;
  error->log();
  CError::release(error);
}

bool CError::takeText(CError* error, CString& out, bool allLines) noexcept {
  out = emptyString;
  if (error == nullptr)
    return false;
  const int32_t n = allLines ? error->lineCount() : (error->lineCount() > 0 ? 1 : 0);
  for (int32_t i = 0; i < n; ++i) {
    out += error->line(i);
    out.appendChar('\n');
  }
  release(error);
  return true;
}

void CError::log() const noexcept {
  char buffer[kMaxLogLineBytes + 1];
  for (const CString* text : lines) {
    int32_t n = text->length();
    if (n > kMaxLogLineBytes)
      n = kMaxLogLineBytes;
    for (int32_t i = 0; i < n; ++i)
      buffer[i] = char(uint8_t(text->charAt(i)));
    buffer[n] = 0;
    orv::log(buffer, true);
  }
}

void CError::print() const noexcept {
  std::fputc('\n', stdout);
  for (const CString* text : lines) {
    const CUTF8String utf8(*text);
    std::fwrite(utf8.data(), 1, size_t(utf8.byteLength()), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

CString CError::getText() const noexcept {
  CString result;
  for (const CString* text : lines) {
    result += *text;
    result.appendChar('\n');
  }
  return result;
}

} // namespace orv
