#include "ToolSupport.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "CDataSetWriter.h"
#include "Core/CArguments.h"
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
  CError::release(error); // printed
  return kFailureStatus;
}

int compileSourceFile(const char* who, const CString& path, std::string& source, std::string& out) {
  if (CError* error = readWholeFile(path, source))
    return failWith(who, error);
  std::string message;
  CDataSetWriter writer;
  if (!writer.compile(source, toUTF8(path), out, message)) {
    printError(who, fromUTF8(message));
    return kFailureStatus;
  }
  return 0;
}

int failWithFile(const char* who, const CString& path, CError* error) {
  const CString message = error && error->lineCount() > 0 ? error->line(0) : CString("failed");
  CError::release(error); // its message is printed below
  printError(who, path + ": " + message);
  return kFailureStatus;
}

namespace {

void collectUsage(const char* utf8, int32_t count, void* context) {
  static_cast<std::string*>(context)->append(utf8, size_t(count));
}

// Turns "--name VALUE" into what the argument table reads: "--name=VALUE",
// or "-n VALUE" when the value holds a '=' and the option has a short name.
void joinLongOptionValues(CArguments& arguments) {
  CStringArray& args = arguments.args;
  for (int32_t i = 0; i + 1 < args.count(); ++i) {
    const CString& arg = *args[i];
    if (arg.length() < 3 || arg.charAt(0) != '-' || arg.charAt(1) != '-' || arg.find("=") >= 0)
      continue;
    const CString name = arg.mid(2);
    const auto* node = arguments.optionNames.find(name);
    if (!node || node->value->type == CArguments::kBool || node->value->shortKey == &node->key ||
        arguments.longOnlyExcluded.find(name))
      continue;
    if (args[i + 1]->find("=") < 0) {
      *args[i] = arg + "=" + *args[i + 1];
      args.removeAt(i + 1);
    } else if (node->value->shortKey) {
      *args[i] = CString("-", *node->value->shortKey);
      ++i;
    }
  }
}

} // namespace

int checkCommandLine(CArguments& arguments, const char* who, int argc, const char* const* argv) {
  arguments.setProgramName(who);
  arguments.setArguments(argc, argv);
  joinLongOptionValues(arguments);
  std::string usage;
  arguments.setWriter(&collectUsage, &usage);
  CError* err = arguments.check();
  arguments.setWriter(nullptr, nullptr);
  if (!err)
    return 0;
  if (CArguments::isQuietError(err)) {
    CError::release(err); // the usage has been printed
    std::FILE* to = arguments.helpRequested() ? stdout : stderr;
    std::fwrite(usage.data(), 1, usage.size(), to);
    std::fflush(to);
    return kUsageStatus;
  }
  printError(who, err->line(0));
  CError::release(err); // printed
  return kUsageStatus;
}

bool parseBlockId(const CString& text, uint32_t& id) {
  const int32_t n = text.length();
  if (n > 2 && n <= 10 && text.charAt(0) == '0' && (text.charAt(1) | 0x20) == 'x') {
    uint32_t value = 0;
    for (int32_t i = 2; i < n; ++i) {
      const uint32_t c = text.charAt(i);
      uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        digit = (c | 0x20) - 'a' + 10;
      else
        return false;
      value = value << 4 | digit;
    }
    id = value;
    return true;
  }
  if (n != 4)
    return false;
  uint32_t value = 0;
  for (int32_t i = 3; i >= 0; --i) {
    const uint32_t c = text.charAt(i);
    if (c <= ' ' || c >= 0x7F)
      return false;
    value = value << 8 | c;
  }
  id = value;
  return true;
}

[[nodiscard]] CError* readWholeFile(const CString& path, std::string& out) {
  // Folders and devices have no size to read.
  struct stat info;
  if (stat(CUTF8String(path).data(), &info) == 0 && !S_ISREG(info.st_mode))
    return ORV_ERROR(nullptr, emptyString, "'%1' is not a regular file.", path);
  CFileReader reader;
  if (CError* err = reader.open(path, false))
    return ORV_ERROR(err);
  if (path == "*") {
    // A pipe has no size: read until its end.
    out.clear();
    char piece[65536];
    for (;;) {
      int32_t count = int32_t(sizeof piece);
      if (CError* err = reader.readAvail(piece, &count))
        return ORV_ERROR(err);
      if (count == 0)
        break;
      if (out.size() + size_t(count) > size_t(INT32_MAX - 16))
        return ORV_ERROR(nullptr, emptyString, "The standard input is too large.");
      out.append(piece, size_t(count));
    }
    return nullptr;
  }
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

[[nodiscard]] CError* writeAll(CFileWriter& writer, const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const size_t piece = count - done < (size_t(1) << 30) ? count - done : size_t(1) << 30;
    if (CError* err = writer.write(bytes + done, int32_t(piece)))
      return ORV_ERROR(err);
    done += piece;
  }
  return nullptr;
}

} // namespace

[[nodiscard]] CError* writeFileReplacing(const CString& path, const std::string& bytes) {
  return writeFileReplacing(path, bytes.data(), bytes.size());
}

[[nodiscard]] CError* writeFileReplacing(const CString& givenPath, const void* data, size_t count) {
  const char* bytes = static_cast<const char*>(data);
  // The same name the file classes open.
  CString path = givenPath;
  for (int32_t i = 0; i < path.length(); ++i)
    if (path.charAt(i) == '\\')
      path.setCharAt(i, '/');
  CFileWriter writer;
  if (path == "*") {
    if (CError* err = writer.open(path, false))
      return ORV_ERROR(err);
    return writeAll(writer, bytes, count);
  }
  const CString temporary = path + ".tmp" + CString::fromInt(int32_t(getpid()));
  if (CError* err = writer.open(temporary, false))
    return ORV_ERROR(err);
  CError* err = writeAll(writer, bytes, count);
  if (!err)
    err = writer.flush();
  if (CError* closeErr = writer.close()) {
    if (err)
      CError::release(closeErr); // the first failure is the one returned
    else
      err = closeErr;
  }
  const CUTF8String from(temporary);
  if (!err) {
    const CUTF8String to(path);
    if (std::rename(from.data(), to.data()) != 0) {
      const CString code = CFileBase::errnoText();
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
