#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::plat {

// A child process of our own, started without a shell: posix_spawnp with an
// argument vector, standard input and error on /dev/null, standard output
// on /dev/null or on a pipe that the main loop's descriptor watch reads (up
// to kMaxOutputBytes; the rest is read and dropped). The child starts with
// default signal actions and an empty signal mask, whatever the host set,
// and inherits no descriptor but those three. It is reaped with
// waitpid(WNOHANG) when its process descriptor turns readable (a main-loop
// timer polls where the kernel has none); nothing here waits for the child.
// Main thread only.
class CProcess {
public:
  // Called once on the main thread when the child was reaped and its output
  // read to its end; the handler may destroy the process.
  using ExitHandler = void (*)(void* context, CProcess& process);

  static constexpr size_t kMaxOutputBytes = 64 * 1024;
  // How often the child is polled without a process descriptor.
  static constexpr uint64_t kReapPollMs = 20;

  CProcess() = default;
  // A child still running gets SIGKILL and is reaped here (the one wait,
  // short: a killed child ends at once).
  ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // Starts argv[0], found on $PATH, with argv. 0, or an errno: EINVAL for an
  // empty argv or an argument holding a NUL byte, EBUSY while a child of
  // this object runs, ENOENT when the program is not found, or what the
  // spawn or the watches answered. onExit may be null.
  int start(const std::vector<std::string>& argv, bool captureOutput, ExitHandler onExit, void* context);
  // SIGTERM to our own child while it is not reaped; false when there is none.
  bool terminate();

  // Started and not yet reaped.
  bool isRunning() const noexcept { return mPid > 0; }
  // The child's id, kept after reaping (0 before the first start).
  pid_t pid() const noexcept { return mLastPid; }
  // After the exit: the exit status (0 to 255), or -1 when a signal ended
  // the child or someone else reaped it.
  int exitCode() const noexcept { return mExitCode; }
  // The signal that ended the child, else 0.
  int termSignal() const noexcept { return mTermSignal; }
  // Standard output, when captured: at most kMaxOutputBytes.
  const std::string& output() const noexcept { return mOutput; }
  // More output came than kMaxOutputBytes.
  bool outputOverflowed() const noexcept { return mOverflowed; }

  // A child nobody waits for (a browser's launcher): output to /dev/null,
  // reaped without blocking, forgotten afterwards. 0 or an errno as start.
  static int startDetached(const std::vector<std::string>& argv);
  // Detached children not yet reaped.
  static int32_t detachedCount();

  // The first regular, executable file of that name in the folders of
  // $PATH, else empty. A name holding "/" is not searched.
  static std::string findOnPath(const std::string& name);

  // Tests: false reaps on the polling timer as without process descriptors.
  static void setProcessDescriptorsEnabled(bool enabled) noexcept;

private:
  static void onOutput(void* context, int64_t fd);
  static void onProcessDescriptor(void* context, int64_t fd);
  static void onReapTimer(void* context, int64_t arg);
  static void onDetachedExit(void* context, CProcess& process);

  // False at the end of the output (the pipe is closed then).
  bool readOutput();
  void closeOutput();
  void tryReap();
  void finishIfDone();
  void clearWatches();

  pid_t mPid = -1;
  pid_t mLastPid = 0;
  int mPidFd = -1;
  int mOutputFd = -1;
  int32_t mOutputWatch = 0;
  int32_t mPidWatch = 0;
  int32_t mReapTimer = 0;
  int mExitCode = -1;
  int mTermSignal = 0;
  std::string mOutput;
  bool mOverflowed = false;
  ExitHandler mOnExit = nullptr;
  void* mContext = nullptr;
};

} // namespace orv::plat
