#include "Core/CFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "Core/CError.h"
#include "Core/CUTF8String.h"

namespace orv {

CError* CFileWriter::open(const CString& fileName, bool append) noexcept {
  if (CError* err = close())
    return ORV_ERROR(err);
  prepareOpen(fileName, true);
  if (standardStreamNames()) {
    if (mName == "*") {
      useStandardStream(1, "stdout");
      return nullptr;
    }
    if (mName == "*e") {
      useStandardStream(2, "stderr");
      return nullptr;
    }
  }
  const CUTF8String path(mName);
  const int flags =
      (append ? O_WRONLY | O_APPEND | O_CREAT : O_WRONLY | O_CREAT | O_TRUNC) | O_CLOEXEC;
  const int fd = openRetrying(path.data(), flags);
  if (fd == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileWriter_open_OpenError Unable to open file '%1' for %2 (error %3).", mName,
        CString(append ? "appending" : "rewriting"), code);
  }
  mDescriptor = fd;
  return nullptr;
}

CError* CFileWriter::write(const void* src, int32_t count) noexcept {
  if (count <= 0)
    return nullptr;
  const uint8_t* from = static_cast<const uint8_t*>(src);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(mDescriptor, from + done, size_t(count - done));
    if (n > 0) {
      done += n;
    } else if (n == 0) {
      return ORV_ERROR(
          nullptr, emptyString,
          "@orvstr_CFileWriter_write_WriteErrorCount Unable to write to file '%1' (required %2 bytes, written %3 bytes).",
          mName, CString::fromInt(count), CString::fromInt64(done));
    } else if (errno != EINTR) {
      const CString code = errnoText();
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CFileWriter_write_WriteError Unable to write to file '%1' (error %2).",
                       mName, code);
    }
  }
  return nullptr;
}

CError* CFileWriter::flush() noexcept {
  int result;
  do
    result = fsync(mDescriptor);
  while (result == -1 && errno == EINTR);
  if (result == -1 && errno != EINVAL && errno != EROFS) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileWriter_flush_FlushError Unable to flush data to file '%1' (error %2).", mName,
        code);
  }
  return nullptr;
}

} // namespace orv
