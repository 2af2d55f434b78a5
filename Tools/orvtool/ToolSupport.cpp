#include "ToolSupport.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CUTF8String.h"

namespace orv::tool {

CString fromUTF8(const char* text) {
  CString s;
  s.setUTF8(text);
  return s;
}

CString fromUTF8(const std::string& text) {
  CString s;
  s.setUTF8(text.data(), int32_t(text.size()));
  return s;
}

std::string toUTF8(const CString& text) {
  const CUTF8String utf8(text);
  return std::string(utf8.data(), size_t(utf8.byteLength()));
}

void printError(const char* who, const CString& message) {
  std::string line = toUTF8(message);
  for (char& c : line)
    if (c == '\n' || c == '\r')
      c = ' ';
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  std::fprintf(stderr, "%s: %s\n", who, line.c_str());
  std::fflush(stderr);
}

int failWith(const char* who, CError* error) {
  printError(who, error && error->lineCount() > 0 ? error->line(0) : CString("failed"));
  CError::release(error);
  return kFailureStatus;
}

CError* readWholeFile(const CString& path, std::string& out) {
  // Folders and devices have no size to read.
  struct stat info;
  if (stat(CUTF8String(path).data(), &info) == 0 && !S_ISREG(info.st_mode))
    return ORV_ERROR(nullptr, emptyString, "'%1' is not a regular file.", path);
  CFileReader reader;
  if (CError* err = reader.open(path, false))
    return ORV_ERROR(err);
  int64_t size = 0;
  if (CError* err = reader.getSize(&size))
    return ORV_ERROR(err);
  if (size > INT32_MAX - 16)
    return ORV_ERROR(nullptr, emptyString, "File '%1' is too large (%2 bytes).", reader.name(),
                     CString::fromInt64(size));
  out.resize(size_t(size));
  if (CError* err = reader.read(out.data(), int32_t(size)))
    return ORV_ERROR(err);
  // A file that grew since its size was taken would be cut silently.
  char extra;
  int32_t count = 1;
  if (CError* err = reader.readAvail(&extra, &count))
    return ORV_ERROR(err);
  if (count != 0)
    return ORV_ERROR(nullptr, emptyString, "File '%1' changed while it was read.", reader.name());
  if (CError* err = reader.close())
    return ORV_ERROR(err);
  return nullptr;
}

namespace {

CError* writeAll(CFileWriter& writer, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t piece =
        bytes.size() - done < (size_t(1) << 30) ? bytes.size() - done : size_t(1) << 30;
    if (CError* err = writer.write(bytes.data() + done, int32_t(piece)))
      return ORV_ERROR(err);
    done += piece;
  }
  return nullptr;
}

} // namespace

CError* writeFileReplacing(const CString& givenPath, const std::string& bytes) {
  // The same name the file classes open.
  CString path = givenPath;
  for (int32_t i = 0; i < path.length(); ++i)
    if (path.charAt(i) == '\\')
      path.setCharAt(i, '/');
  CFileWriter writer;
  if (path == "*") {
    if (CError* err = writer.open(path, false))
      return ORV_ERROR(err);
    return writeAll(writer, bytes);
  }
  const CString temporary = path + ".tmp" + CString::fromInt(int32_t(getpid()));
  if (CError* err = writer.open(temporary, false))
    return ORV_ERROR(err);
  CError* err = writeAll(writer, bytes);
  if (!err)
    err = writer.flush();
  if (CError* closeErr = writer.close()) {
    if (err)
      CError::release(closeErr);
    else
      err = closeErr;
  }
  const CUTF8String from(temporary);
  if (!err) {
    const CUTF8String to(path);
    if (std::rename(from.data(), to.data()) != 0) {
      const CString code = CString::fromInt(errno);
      err = ORV_ERROR(nullptr, emptyString, "Unable to rename '%1' to '%2' (error %3).", temporary,
                      path, code);
    }
  }
  if (err) {
    unlink(from.data());
    return ORV_ERROR(err);
  }
  return nullptr;
}

} // namespace orv::tool
