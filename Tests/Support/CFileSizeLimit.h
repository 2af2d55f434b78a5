#pragma once

// While it lives, files this process writes are cut at a size: a write past
// it fails (EFBIG; SIGXFSZ is ignored meanwhile). For tests of saves that
// fail part-way.

#include <sys/resource.h>

#include <csignal>

namespace orv::test {

class CFileSizeLimit {
public:
  explicit CFileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
      return;
    handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = bytes;
    set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~CFileSizeLimit() {
    if (set)
      setrlimit(RLIMIT_FSIZE, &previous);
    if (handler != SIG_ERR)
      std::signal(SIGXFSZ, handler);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

  // False when the limit could not be set.
  bool active() const { return set; }

private:
  rlimit previous{};
  void (*handler)(int) = SIG_ERR;
  bool set = false;
};

} // namespace orv::test
