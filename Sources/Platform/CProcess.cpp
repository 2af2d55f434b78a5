#include "Platform/CProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "Platform/CMainLoop.h"

extern char** environ;

namespace orv::plat {
namespace {

std::atomic<bool> gProcessDescriptors{true};

std::vector<std::unique_ptr<CProcess>>& detached() {
  static std::vector<std::unique_ptr<CProcess>> list;
  return list;
}

void closeFd(int& fd) noexcept {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

// The spawn's own settings, freed with it.
struct CSpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  CSpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~CSpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

} // namespace

CProcess::~CProcess() {
  clearWatches();
  if (mPid > 0) {
    ::kill(mPid, SIGKILL);
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  closeFd(mPidFd);
  closeFd(mOutputFd);
}

int CProcess::start(const std::vector<std::string>& argv, bool captureOutput, ExitHandler onExit, void* context) {
  if (mPid > 0)
    return EBUSY;
  if (argv.empty() || argv[0].empty())
    return EINVAL;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    if (arg.find('\0') != std::string::npos)
      return EINVAL;
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  // Only our end is non-blocking: the child writes as to any pipe.
  if (captureOutput && (::pipe2(pipeFds, O_CLOEXEC) != 0 || ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK) != 0)) {
    const int error = errno;
    closeFd(pipeFds[0]);
    closeFd(pipeFds[1]);
    return error;
  }
  CSpawnSettings settings;
  posix_spawn_file_actions_addopen(&settings.actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput)
    posix_spawn_file_actions_adddup2(&settings.actions, pipeFds[1], 1);
  else
    posix_spawn_file_actions_addopen(&settings.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&settings.actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&settings.actions, 3);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&settings.attributes, &none);
  posix_spawnattr_setsigdefault(&settings.attributes, &all);
  posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &settings.actions, &settings.attributes, args.data(), environ);
  closeFd(pipeFds[1]);
  if (spawned != 0) {
    closeFd(pipeFds[0]);
    return spawned;
  }

  mPid = pid;
  mLastPid = pid;
  mExitCode = -1;
  mTermSignal = 0;
  mOutput.clear();
  mOverflowed = false;
  mOnExit = onExit;
  mContext = context;
  mOutputFd = pipeFds[0];

  CMainLoop& loop = CMainLoop::instance();
  int32_t status = 0;
  if (mOutputFd >= 0) {
    mOutputWatch = loop.addFdWatch(mOutputFd, &onOutput, this, &status);
    if (mOutputWatch == 0) {
      // No way to read it: the child must not linger unwatched.
      terminate();
      closeOutput();
    }
  }
  if (gProcessDescriptors.load(std::memory_order_relaxed))
    mPidFd = pidfd_open(pid, 0);
  if (mPidFd >= 0) {
    mPidWatch = loop.addFdWatch(mPidFd, &onProcessDescriptor, this);
    if (mPidWatch == 0)
      closeFd(mPidFd);
  }
  if (mPidWatch == 0)
    mReapTimer = loop.addTimer(kReapPollMs, &onReapTimer, this, 0);
  return 0;
}

bool CProcess::terminate() {
  if (mPid <= 0)
    return false;
  // Through the process descriptor the signal cannot reach a reused id.
  if (mPidFd >= 0)
    return pidfd_send_signal(mPidFd, SIGTERM, nullptr, 0) == 0;
  return ::kill(mPid, SIGTERM) == 0;
}

void CProcess::onOutput(void* context, int64_t fd) {
  (void)fd;
  auto* self = static_cast<CProcess*>(context);
  if (!self->readOutput()) {
    self->closeOutput();
    self->finishIfDone();
  }
}

void CProcess::onProcessDescriptor(void* context, int64_t fd) {
  (void)fd;
  static_cast<CProcess*>(context)->tryReap();
}

void CProcess::onReapTimer(void* context, int64_t arg) {
  (void)arg;
  static_cast<CProcess*>(context)->tryReap();
}

bool CProcess::readOutput() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(mOutputFd, buffer, sizeof buffer);
    if (n > 0) {
      const size_t room = kMaxOutputBytes - mOutput.size();
      if (size_t(n) > room)
        mOverflowed = true;
      mOutput.append(buffer, size_t(n) < room ? size_t(n) : room);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void CProcess::closeOutput() {
  if (mOutputWatch != 0)
    CMainLoop::instance().removeFdWatch(mOutputWatch);
  mOutputWatch = 0;
  closeFd(mOutputFd);
}

void CProcess::tryReap() {
  if (mPid <= 0)
    return;
  int status = 0;
  pid_t done;
  do
    done = ::waitpid(mPid, &status, WNOHANG);
  while (done < 0 && errno == EINTR);
  if (done == 0)
    return;
  if (done == mPid && WIFEXITED(status)) {
    mExitCode = WEXITSTATUS(status);
  } else if (done == mPid && WIFSIGNALED(status)) {
    mTermSignal = WTERMSIG(status);
  }
  // done < 0 (ECHILD): the host reaped it; the status is unknown.
  mPid = -1;
  if (mPidWatch != 0)
    CMainLoop::instance().removeFdWatch(mPidWatch);
  mPidWatch = 0;
  closeFd(mPidFd);
  if (mReapTimer != 0)
    CMainLoop::instance().removeTimer(mReapTimer);
  mReapTimer = 0;
  // What the child wrote is in the pipe now; a grandchild holding the pipe
  // open does not keep us waiting.
  if (mOutputFd >= 0) {
    readOutput();
    closeOutput();
  }
  finishIfDone();
}

void CProcess::finishIfDone() {
  if (mPid > 0 || mOutputFd >= 0 || mOnExit == nullptr)
    return;
  const ExitHandler handler = mOnExit;
  void* const context = mContext;
  mOnExit = nullptr;
  mContext = nullptr;
  // Last: the handler may destroy this object.
  handler(context, *this);
}

void CProcess::clearWatches() {
  CMainLoop& loop = CMainLoop::instance();
  if (mOutputWatch != 0)
    loop.removeFdWatch(mOutputWatch);
  if (mPidWatch != 0)
    loop.removeFdWatch(mPidWatch);
  if (mReapTimer != 0)
    loop.removeTimer(mReapTimer);
  mOutputWatch = 0;
  mPidWatch = 0;
  mReapTimer = 0;
}

int CProcess::startDetached(const std::vector<std::string>& argv) {
  auto process = std::make_unique<CProcess>();
  CProcess* raw = process.get();
  const int result = raw->start(argv, false, &onDetachedExit, raw);
  if (result == 0)
    detached().push_back(std::move(process));
  return result;
}

void CProcess::onDetachedExit(void* context, CProcess& process) {
  (void)context;
  auto& list = detached();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &process) {
      list.erase(it);
      return;
    }
  }
}

int32_t CProcess::detachedCount() { return int32_t(detached().size()); }

std::string CProcess::findOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos)
    return std::string();
  const char* path = std::getenv("PATH");
  if (path == nullptr)
    return std::string();
  const std::string folders(path);
  size_t begin = 0;
  for (;;) {
    const size_t end = folders.find(':', begin);
    const std::string folder = folders.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // An empty or relative entry would search the working folder: skipped.
    if (!folder.empty() && folder[0] == '/') {
      const std::string candidate = folder + "/" + name;
      struct stat info;
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos)
      return std::string();
    begin = end + 1;
  }
}

void CProcess::setProcessDescriptorsEnabled(bool enabled) noexcept {
  gProcessDescriptors.store(enabled, std::memory_order_relaxed);
}

} // namespace orv::plat
