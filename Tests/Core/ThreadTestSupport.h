#pragma once

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <string>

#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CUTF8String.h"

namespace orv::test {

// State shared between a test and its threads: a counter-like value under a
// mutex, changed by the threads and waited for by the test (bounded, so a
// fault fails the test instead of hanging it).
class CBoard {
public:
  template <class F>
  void change(F&& f) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      f();
    }
    mChanged.notify_all();
  }
  template <class P>
  bool waitFor(P&& predicate) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(20), predicate);
  }
  template <class F>
  auto read(F&& f) {
    std::lock_guard<std::mutex> lock(mMutex);
    return f();
  }

private:
  std::mutex mMutex;
  std::condition_variable mChanged;
};

inline std::string utf8Of(const CString& s) {
  const CUTF8String utf8(s);
  return std::string(utf8.data(), size_t(utf8.byteLength()));
}

inline std::string messageOf(CError* err) {
  if (!err)
    return {};
  std::string line = utf8Of(err->line(0));
  CError::release(err);
  return line;
}

// Whether some line of the error begins with prefix.
inline bool hasLineStarting(const CError* err, const std::string& prefix) {
  for (int32_t i = 0; err && i < err->lineCount(); ++i)
    if (utf8Of(err->line(i)).rfind(prefix, 0) == 0)
      return true;
  return false;
}

// Threads of this process.
inline int taskCount() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.')
        ++n;
    closedir(dir);
  }
  return n;
}

} // namespace orv::test
