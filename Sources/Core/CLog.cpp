#include "Core/CLog.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "Core/CConsole.h"

namespace orv {

namespace {

// Constant-initialised, so logging works from any static initialiser.
constinit pthread_mutex_t sMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
constinit char sPath[CLog::kMaxPathBytes] = ORV_LOG_FILE_PATH;
constinit std::atomic<bool> sHasPath{sizeof(ORV_LOG_FILE_PATH) > 1};
constinit bool sRewrite = false;

struct CLogLock {
  CLogLock() noexcept { pthread_mutex_lock(&sMutex); }
  ~CLogLock() { pthread_mutex_unlock(&sMutex); }
  CLogLock(const CLogLock&) = delete;
  CLogLock& operator=(const CLogLock&) = delete;
};

bool writeAll(int fd, const char* p, size_t n) noexcept {
  while (n > 0) {
    const ssize_t done = ::write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += done;
    n -= size_t(done);
  }
  return true;
}

} // namespace

void CLog::write(const char* text, bool newline) noexcept {
  if (text == nullptr)
    text = "";
  if (CConsole* c = console)
    c->addText(text);
  if (!sHasPath.load(std::memory_order_acquire))
    return;
  CLogLock lock;
  if (sPath[0] == 0)
    return;
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (sRewrite ? O_TRUNC : O_APPEND);
  int fd;
  do
    fd = ::open(sPath, flags, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return; // the truncation stays pending until an open succeeds
  sRewrite = false;
  if (writeAll(fd, text, std::strlen(text)) && newline)
    writeAll(fd, "\n", 1);
  ::close(fd);
}

void CLog::clear() noexcept {
  if (CConsole* c = console)
    c->clear();
  CLogLock lock;
  sRewrite = true;
}

bool CLog::setFilePath(const char* path) noexcept {
  if (path == nullptr)
    path = "";
  const size_t n = std::strlen(path);
  if (n >= size_t(kMaxPathBytes))
    return false;
  CLogLock lock;
  std::memcpy(sPath, path, n + 1);
  sRewrite = false; // a truncation asked for the old file does not carry over
  sHasPath.store(n > 0, std::memory_order_release);
  return true;
}

CString CLog::filePath() noexcept {
  CLogLock lock;
  return CString(sPath);
}

bool CLog::hasFilePath() noexcept { return sHasPath.load(std::memory_order_acquire); }

void CLog::lock() noexcept { pthread_mutex_lock(&sMutex); }

void CLog::unlock() noexcept { pthread_mutex_unlock(&sMutex); }

void log(const char* text, bool newline) noexcept { CLog::write(text, newline); }

void log(const CString& text, bool newline) noexcept {
  if (!text.isWide()) {
    CLog::write(text.narrowData(), newline);
    return;
  }
  const CString narrow = CString::copyNarrow(text);
  CLog::write(narrow.narrowData(), newline);
}

void logClear() noexcept { CLog::clear(); }

CString logFilePath() noexcept { return CLog::filePath(); }

} // namespace orv
