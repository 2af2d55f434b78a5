#pragma once

// Helpers of the file tests: a scratch folder, file contents, error text,
// and a second process that holds or probes the whole-file lock.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Core/CError.h"
#include "Core/CString.h"
#include "Support/CScratchFolder.h"
#include "Support/TestFiles.h"

namespace orv::test {

// A fresh folder under /tmp, removed with its contents at the end.
class ScratchFolder : public CScratchFolder {
public:
  ScratchFolder() : CScratchFolder("files") {}
};

// Runs the test's body with the working folder set to folder.
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string& folder) {
    EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  ~WorkingFolder() { EXPECT_EQ(chdir(previous), 0); }

private:
  char previous[4096];
};

inline std::string narrow(const CString& s) {
  return std::string(s.narrowData(), size_t(s.length()));
}

// The error's message line (empty for success); the error is released.
inline std::string messageOf(CError* err) {
  if (!err)
    return {};
  std::string line = narrow(err->line(0));
  CError::release(err);
  return line;
}

// All lines of the error joined by "\n"; the error is released.
inline std::string textOf(CError* err) {
  CString text;
  CError::takeText(err, text, true);
  return narrow(text);
}

// Whether another process could take the whole-file lock right now.
inline bool otherProcessCanLock(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(path.c_str(), O_RDWR);
    _exit(fd >= 0 && lockf(fd, F_TLOCK, 0) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another process holding the whole-file lock until release().
class LockHolder {
public:
  explicit LockHolder(const std::string& path) {
    int toChild[2], toParent[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(toParent), 0);
    pid = fork();
    if (pid == 0) {
      const int fd = open(path.c_str(), O_RDWR);
      const char ok = fd >= 0 && lockf(fd, F_LOCK, 0) == 0 ? 'L' : 'E';
      (void)!::write(toParent[1], &ok, 1);
      char delayMs = 0;
      (void)!::read(toChild[0], &delayMs, 1);
      usleep(useconds_t(delayMs) * 1000u * 10u);
      _exit(0); // exiting releases the lock
    }
    close(toChild[0]);
    close(toParent[1]);
    command = toChild[1];
    char ok = 0;
    EXPECT_EQ(::read(toParent[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'L');
    close(toParent[0]);
  }
  // Lets the other process drop the lock after about tensOfMs * 10 ms.
  void release(char tensOfMs = 0) {
    if (command < 0)
      return;
    EXPECT_EQ(::write(command, &tensOfMs, 1), 1);
    close(command);
    command = -1;
  }
  void wait() {
    release();
    if (pid > 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }
  ~LockHolder() { wait(); }

private:
  pid_t pid = -1;
  int command = -1;
};

// A signal whose handler does nothing and does not restart system calls, so
// that a blocked read or write returns early.
inline void installInterruptingSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

} // namespace orv::test
