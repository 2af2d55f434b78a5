#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace orvload {

// A private X server for one program (a test program, "orvload
// snapshot"): Xvfb found on PATH, on a free display number (found by the
// server itself, -displayfd), of the screen size given (1440 x 900 x 24
// unless told), no TCP, no window manager, no reset when the last client
// leaves. start() sets DISPLAY for the program; stop() ends the server by
// its PID and restores DISPLAY. The destructor stops a running server.
class CXvfb {
public:
  CXvfb() = default;
  ~CXvfb() { stop(); }
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;

  // False, with the reason in error, when the server does not start within
  // the bound or exits first.
  bool start(std::string& error, int timeoutMs = 20000, const char* screen = "1440x900x24") {
    stop();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      error = std::string("Xvfb cannot start: pipe: ") + std::strerror(errno);
      return false;
    }
    const std::string path = findOnPath("Xvfb");
    if (path.empty()) {
      ::close(fds[0]);
      ::close(fds[1]);
      error = "Xvfb cannot start (is the xvfb package installed?): not found on PATH";
      return false;
    }
    // The server writes its display number to descriptor 3. It dies with the
    // thread that started it, so a test that aborts leaves no server behind,
    // and it keeps no descriptor of ours beyond 0 to 3 (a lock held by a
    // caller must not outlive the test).
    const char* argv[] = {"Xvfb",      "-displayfd", "3",         "-screen", "0", screen,
                          "-nolisten", "tcp",        "-noreset", nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent)
        ::_exit(127);
      if (fds[1] == 3 ? ::fcntl(3, F_SETFD, 0) < 0 : ::dup2(fds[1], 3) < 0)
        ::_exit(127);
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
        ::_exit(127);
      ::close_range(4, ~0u, 0);
      ::execv(path.c_str(), const_cast<char**>(argv));
      ::_exit(127);
    }
    const int forkError = errno;
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      error = std::string("Xvfb cannot start: fork: ") + std::strerror(forkError);
      return false;
    }
    mPid = pid;
    std::string number;
    const bool ready = readLine(fds[0], timeoutMs, number);
    ::close(fds[0]);
    if (!ready || number.empty()) {
      stop();
      error = "Xvfb cannot start: no display number within " + std::to_string(timeoutMs) + " ms";
      return false;
    }
    mDisplay = ":" + number;
    const char* old = std::getenv("DISPLAY");
    mHadDisplay = old != nullptr;
    mOldDisplay = old != nullptr ? old : "";
    ::setenv("DISPLAY", mDisplay.c_str(), 1);
    return true;
  }

  // SIGTERM, then SIGKILL when it is still there after the bound; reaped.
  void stop(int timeoutMs = 5000) {
    if (mPid <= 0)
      return;
    ::kill(mPid, SIGTERM);
    if (!reap(timeoutMs)) {
      ::kill(mPid, SIGKILL);
      reap(-1);
    }
    mPid = -1;
    if (!mDisplay.empty()) {
      if (mHadDisplay)
        ::setenv("DISPLAY", mOldDisplay.c_str(), 1);
      else
        ::unsetenv("DISPLAY");
    }
    mDisplay.clear();
  }

  bool isRunning() const noexcept { return mPid > 0; }
  pid_t pid() const noexcept { return mPid; }
  // ":N" while running.
  const std::string& display() const noexcept { return mDisplay; }

private:
  // The first executable NAME in $PATH, else empty. Looked up before the
  // fork, since the child may only make async-signal-safe calls.
  static std::string findOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
      size_t end = dirs.find(':', begin);
      if (end == std::string::npos)
        end = dirs.size();
      std::string candidate = end > begin ? dirs.substr(begin, end - begin) : ".";
      candidate += '/';
      candidate += name;
      if (::access(candidate.c_str(), X_OK) == 0)
        return candidate;
      begin = end + 1;
    }
    return {};
  }

  // The digits up to the first line feed; false at EOF or after the bound.
  static bool readLine(int fd, int timeoutMs, std::string& line) {
    const int64_t end = nowMs() + timeoutMs;
    for (;;) {
      const int64_t left = end - nowMs();
      if (left <= 0)
        return false;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, int(left));
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready <= 0)
        return false;
      char c;
      const ssize_t n = ::read(fd, &c, 1);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      if (c == '\n')
        return true;
      if (c >= '0' && c <= '9' && line.size() < 8)
        line += c;
    }
  }

  // Waits for the server's exit, at most timeoutMs (-1: without bound).
  bool reap(int timeoutMs) {
    const int64_t end = nowMs() + timeoutMs;
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(mPid, &status, timeoutMs < 0 ? 0 : WNOHANG);
      if (done == mPid || (done < 0 && errno != EINTR))
        return true;
      if (timeoutMs >= 0 && nowMs() >= end)
        return false;
      // The process has no descriptor to wait on: short naps until it ends.
      const timespec nap{0, 2000000};
      ::nanosleep(&nap, nullptr);
    }
  }

  static int64_t nowMs() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }

  pid_t mPid = -1;
  std::string mDisplay;
  std::string mOldDisplay;
  bool mHadDisplay = false;
};

} // namespace orvload
