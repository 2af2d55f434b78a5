#include "Core/CThread.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sched.h>
#include <sys/resource.h>

#include "Core/CError.h"
#include "Core/CMap.h"
#include "Core/CSystem.h"
#include "Core/CUTF8String.h"
#include "Platform/CSpinLock.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

namespace {

// Names of running threads by handle. Built on first use and never
// destroyed, so threads still running at exit can unregister.
struct CNameRegistry {
  plat::CSpinLock lock;
  CMap<pthread_t, CString> names;
};

CNameRegistry& nameRegistry() noexcept {
  static CNameRegistry* registry =
      ::new (COrvMemAllocator::allocate(sizeof(CNameRegistry))) CNameRegistry();
  return *registry;
}

void registerName(pthread_t handle, const CString& name) noexcept {
  CNameRegistry& r = nameRegistry();
  plat::CSpinLockGuard guard(r.lock);
  r.names[handle] = name;
}

void unregisterName(pthread_t handle) noexcept {
  CNameRegistry& r = nameRegistry();
  plat::CSpinLockGuard guard(r.lock);
  r.names.remove(handle);
}

// The calling thread's system name: the name's first bytes of UTF-8, cut
// before a character that does not fit whole.
void setSystemName(const CString& name) noexcept {
  const CUTF8String utf8(name);
  char buffer[CThread::kMaxSystemNameBytes + 1];
  int32_t n = utf8.byteLength();
  if (n > CThread::kMaxSystemNameBytes) {
    n = CThread::kMaxSystemNameBytes;
    while (n > 0 && (uint8_t(utf8.data()[n]) & 0xC0) == 0x80)
      --n;
  }
  std::memcpy(buffer, utf8.data(), size_t(n));
  buffer[n] = 0;
  pthread_setname_np(pthread_self(), buffer);
}

void setRoundRobin(pthread_attr_t& attributes, int priority) noexcept {
  sched_param param{};
  param.sched_priority = priority;
  pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
  pthread_attr_setschedpolicy(&attributes, SCHED_RR);
  pthread_attr_setschedparam(&attributes, &param);
  pthread_attr_setscope(&attributes, PTHREAD_SCOPE_SYSTEM);
}

} // namespace

CThread::CThread() noexcept {
  pthread_mutex_init(&mMutex, nullptr);
  pthread_cond_init(&mCondition, nullptr);
}

CThread::CThread(const CString& name) noexcept : mName(name) {
  pthread_mutex_init(&mMutex, nullptr);
  pthread_cond_init(&mCondition, nullptr);
}

CThread::~CThread() {
  stopThread();
  pthread_cond_destroy(&mCondition);
  pthread_mutex_destroy(&mMutex);
}

CError* CThread::runThread(bool isHighPriority) noexcept {
  if (mRunning)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CThread_runThread_AlreadyRunning Thread is already running.");
  mRunning = 1;
  mStopRequested.store(0, std::memory_order_relaxed);
  if (pthread_attr_init(&mAttributes) != 0) {
    mRunning = 0;
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CThread_runThread_createThreadAttrsError Error creating thread attributes.");
  }
  pthread_attr_setdetachstate(&mAttributes, PTHREAD_CREATE_JOINABLE);
  if (createThread(isHighPriority) != 0) {
    mRunning = 0;
    pthread_attr_destroy(&mAttributes);
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CThread_runThread_createThreadError Error creating thread.");
  }
  if (!mName.isEmpty())
    registerName(mHandle, mName);
  return nullptr;
}

int CThread::createThread(bool isHighPriority) noexcept {
  if (!isHighPriority)
    return pthread_create(&mHandle, &mAttributes, threadMain, this);
  const int highest = sched_get_priority_max(SCHED_RR);
  setRoundRobin(mAttributes, highest);
  int result = pthread_create(&mHandle, &mAttributes, threadMain, this);
  if (result != EPERM)
    return result;
  // Without privileges real-time priorities go up to RLIMIT_RTPRIO only.
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur >= rlim_t(sched_get_priority_min(SCHED_RR)) &&
      limit.rlim_cur < rlim_t(highest)) {
    setRoundRobin(mAttributes, int(limit.rlim_cur));
    result = pthread_create(&mHandle, &mAttributes, threadMain, this);
    if (result != EPERM)
      return result;
  }
  // Refused: the thread runs with the creator's scheduling.
  pthread_attr_setinheritsched(&mAttributes, PTHREAD_INHERIT_SCHED);
  return pthread_create(&mHandle, &mAttributes, threadMain, this);
}

void CThread::stopThread() noexcept {
  if (!mRunning)
    return;
  mStopRequested.store(1, std::memory_order_release);
  signal();
  pthread_join(mHandle, nullptr);
  pthread_attr_destroy(&mAttributes);
  if (!mName.isEmpty())
    unregisterName(mHandle);
  pthread_mutex_lock(&mMutex);
  mSignalled = 0;
  pthread_mutex_unlock(&mMutex);
  mRunning = 0;
}

void CThread::signal() noexcept {
  pthread_mutex_lock(&mMutex);
  mSignalled = 1;
  pthread_cond_signal(&mCondition);
  pthread_mutex_unlock(&mMutex);
}

bool CThread::waitSignal() noexcept {
  pthread_mutex_lock(&mMutex);
  while (!mSignalled && !stopRequested())
    pthread_cond_wait(&mCondition, &mMutex);
  mSignalled = 0;
  pthread_mutex_unlock(&mMutex);
  return !stopRequested();
}

CString CThread::getThreadName(pthread_t handle) noexcept {
  CNameRegistry& r = nameRegistry();
  plat::CSpinLockGuard guard(r.lock);
  if (const auto* node = r.names.find(handle))
    return node->value;
  return CString();
}

void* CThread::threadMain(void* self) noexcept {
  CThread* thread = static_cast<CThread*>(self);
  // Registered here as well, so the body always finds its own name.
  if (!thread->mName.isEmpty()) {
    registerName(pthread_self(), thread->mName);
    setSystemName(thread->mName);
  }
  if (CError* err = thread->run())
    CSystem::showErrorMessage(err);
  return nullptr;
}

} // namespace orv
