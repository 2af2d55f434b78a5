#include "Core/CFileBase.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "Core/CError.h"
#include "Platform/CClock.h"

namespace orv {

namespace {

std::atomic<bool> gStandardStreamNames{false};

// The pause between two lock attempts.
void pauseBeforeRetry(int32_t sleepMs) noexcept {
  if (sleepMs > 0) {
    timespec ts;
    ts.tv_sec = sleepMs / 1000;
    ts.tv_nsec = long(sleepMs % 1000) * 1000000L;
    nanosleep(&ts, nullptr);
  } else {
    sched_yield();
  }
}

} // namespace

void CFileBase::setStandardStreamNames(bool enabled) noexcept {
  gStandardStreamNames.store(enabled, std::memory_order_relaxed);
}

bool CFileBase::standardStreamNames() noexcept {
  return gStandardStreamNames.load(std::memory_order_relaxed);
}

CString CFileBase::errnoText() noexcept {
  return CString::fromInt(errno);
}

int CFileBase::openRetrying(const char* path, int flags) noexcept {
  int fd;
  do
    fd = ::open(path, flags, 0644);
  while (fd == -1 && errno == EINTR);
  return fd;
}

CFileBase::~CFileBase() {
  logAndRelease(close());
}

void CFileBase::prepareOpen(const CString& fileName, bool writable) noexcept {
  mName = fileName;
  for (int32_t i = 0, n = mName.length(); i < n; ++i)
    if (mName.charAt(i) == '\\')
      mName.setCharAt(i, '/');
  mIsWritable = writable;
  mIsLocked = false;
  mIsStandardStream = false;
}

void CFileBase::useStandardStream(int32_t fd, const char* streamName) noexcept {
  mName = streamName;
  mDescriptor = fd;
  mIsStandardStream = true;
}

CError* CFileBase::getPosition(int64_t* position) noexcept {
  const off_t at = lseek(mDescriptor, 0, SEEK_CUR);
  if (at == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_getPosition_PosError Unable to get file's '%1' position (error %2).",
        mName, code);
  }
  *position = int64_t(at);
  return nullptr;
}

CError* CFileBase::setPosition(int64_t position) noexcept {
  if (lseek(mDescriptor, off_t(position), SEEK_SET) == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_setPosition_PosError Unable to set file's '%1' position to %2 (error %3).",
        mName, CString::fromInt64(position), code);
  }
  return nullptr;
}

CError* CFileBase::getSize(int64_t* size) noexcept {
  const off_t at = lseek(mDescriptor, 0, SEEK_CUR);
  const off_t end = at == -1 ? -1 : lseek(mDescriptor, 0, SEEK_END);
  if (at == -1 || end == -1 || lseek(mDescriptor, at, SEEK_SET) == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_getSize_FileSizeError Unable to get file's '%1' size (error %2).", mName,
        code);
  }
  *size = int64_t(end);
  return nullptr;
}

CError* CFileBase::tryLock(bool* locked) noexcept {
  *locked = false;
  // lockf locks from the current offset on, so the call is made at 0.
  int64_t position = 0;
  if (CError* err = getPosition(&position))
    return ORV_ERROR(err);
  if (position > 0)
    if (CError* err = setPosition(0))
      return ORV_ERROR(err);
  if (lockf(mDescriptor, F_TLOCK, 0) == 0) {
    mIsLocked = true;
    *locked = true;
  } else {
    const int e = errno;
    // Another process holds it; Linux reports either of these.
    if (e != EAGAIN && e != EACCES) {
      const CString code = errnoText();
      if (position > 0)
        if (CError* err = setPosition(position))
          return ORV_ERROR(err);
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CFileBase_lock_LockError Unable to lock file '%1' (error %2).",
                       mName, code);
    }
  }
  if (position > 0)
    if (CError* err = setPosition(position))
      return ORV_ERROR(err);
  return nullptr;
}

CError* CFileBase::lock(bool* locked, int32_t timeoutMs, int32_t sleepMs) noexcept {
  *locked = false;
  if (timeoutMs == 0) {
    if (CError* err = tryLock(locked))
      return ORV_ERROR(err);
    return nullptr;
  }
  const uint64_t start = plat::CClock::nowNanos();
  const double timeout = double(timeoutMs) * 0.001;
  for (;;) {
    if (CError* err = tryLock(locked))
      return ORV_ERROR(err);
    if (*locked)
      return nullptr;
    if (timeoutMs > 0) {
      const double elapsed = double(plat::CClock::nowNanos() - start) * 1e-9;
      if (elapsed >= timeout)
        return ORV_ERROR(nullptr, emptyString,
                         "@orvstr_CFileBase_lock Lock wait timeout after %1 seconds.",
                         CString::formatFixed(timeoutMs, 3));
    }
    pauseBeforeRetry(sleepMs);
  }
}

CError* CFileBase::truncate() noexcept {
  if (!mIsWritable)
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_truncate_NotWritableError Unable to truncate file '%1' - file is not writable.",
        mName);
  int64_t position = 0;
  if (CError* err = getPosition(&position))
    return ORV_ERROR(err);
  if (ftruncate(mDescriptor, off_t(position)) == -1) {
    const CString code = errnoText();
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_truncate_TruncateError Unable to truncate file '%1' (error %2).", mName,
        code);
  }
  return nullptr;
}

CError* CFileBase::inherit(CFileBase& giver) noexcept {
  if (giver.mDescriptor < 0)
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_inherit_InheritNotOpenError Unable to inherit file - file not open.");
  if (!giver.mIsWritable)
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CFileBase_inherit_InheritNotWritableError Unable to inherit file '%1' - file is not writable.",
        giver.mName);
  if (&giver != this) {
    // A descriptor held here would otherwise be lost.
    if (CError* err = close())
      return ORV_ERROR(err);
    mDescriptor = giver.mDescriptor;
    giver.mDescriptor = -1;
    mIsWritable = true;
    mIsLocked = giver.mIsLocked;
    mIsStandardStream = giver.mIsStandardStream;
    mName = giver.mName;
    giver.mName = emptyString;
  }
  if (CError* err = setPosition(0))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CFileBase::close() noexcept {
  if (mDescriptor < 0) {
    mName = emptyString;
    return nullptr;
  }
  if (mIsLocked) {
    mIsLocked = false;
    if (CError* err = setPosition(0))
      return ORV_ERROR(err);
    if (lockf(mDescriptor, F_ULOCK, 0) == -1) {
      const CString code = errnoText();
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CFileBase_close_UnlockError Unable to unlock file '%1' (error %2).",
                       mName, code);
    }
  }
  const int fd = mDescriptor;
  mDescriptor = -1;
  // The standard streams stay open for the rest of the process: closing them
  // would let the next open file take over descriptor 0, 1 or 2.
  if (!mIsStandardStream && ::close(fd) == -1) {
    const CString code = errnoText();
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CFileBase_open_CloseError Unable to close file '%1' (error %2).",
                     mName, code);
  }
  mIsStandardStream = false;
  mName = emptyString;
  return nullptr;
}

} // namespace orv
