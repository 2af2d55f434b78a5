#include "Core/CFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "Core/CError.h"
#include "Core/CUTF8String.h"

namespace orv {

CError* CFileReader::open(const CString& fileName, bool forUpdate) noexcept {
  if (CError* err = close())
    return ORV_ERROR(err);
  prepareOpen(fileName, forUpdate);
  if (standardStreamNames() && mName == "*") {
    useStandardStream(0, "stdin");
    return nullptr;
  }
  const CUTF8String path(mName);
  const int flags = (forUpdate ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC;
  const int fd = openRetrying(path.data(), flags);
  if (fd == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileReader_open_OpenError Unable to open file '%1' for reading (error %2).",
        mName, code);
  }
  mDescriptor = fd;
  return nullptr;
}

CError* CFileReader::skip(int32_t count) noexcept {
  if (lseek(mDescriptor, off_t(count), SEEK_CUR) == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileReader_skip_PosError Unable to increment file's '%1' position by %2 (error %3).",
        mName, CString::fromInt(count), code);
  }
  return nullptr;
}

int64_t CFileReader::readFully(void* dest, int32_t count) noexcept {
  uint8_t* to = static_cast<uint8_t*>(dest);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(mDescriptor, to + done, size_t(count - done));
    if (n > 0)
      done += n;
    else if (n == 0)
      break;
    else if (errno != EINTR)
      return -1;
  }
  return done;
}

CError* CFileReader::read(void* dest, int32_t count) noexcept {
  if (count <= 0)
    return nullptr;
  const int64_t done = readFully(dest, count);
  if (done < 0) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileReader_read_ReadError Error reading from file '%1', required %2 bytes (error %3).",
        mName, CString::fromInt(count), code);
  }
  if (done < count)
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileReader_read_ReadBeyondEnd Unable to read from file '%1' (required %2 bytes, read %3 bytes).",
        mName, CString::fromInt(count), CString::fromInt64(done));
  return nullptr;
}

CError* CFileReader::readAvail(void* dest, int32_t* count) noexcept {
  if (*count <= 0)
    return nullptr;
  const int64_t done = readFully(dest, *count);
  if (done < 0) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileReader_read_ReadError Error reading from file '%1', required %2 bytes (error %3).",
        mName, CString::fromInt(*count), code);
  }
  *count = int32_t(done);
  return nullptr;
}

} // namespace orv
