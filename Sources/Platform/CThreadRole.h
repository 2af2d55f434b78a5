#pragma once

#include <cstdio>
#include <cstdlib>

#include "Platform/CMainLoop.h"
#include "Platform/CThreadSlots.h"

namespace orv::plat {

// Which side of the real-time boundary the calling thread is on.
//
// "The audio thread" is whatever thread is inside an instance's process or
// flush pass: hosts do not promise one fixed thread, so the wrapper marks the
// calling thread for the duration of each call with a CAudioThreadScope.
//
// Functions that the audio thread may call are declared with ORV_REALTIME:
// they take no lock the main thread can hold for long (spin locks and
// try-locks only), allocate nothing from the system heap, do not log and do
// not post to the main loop. Everything else is main-thread (or worker) code.
class CThreadRole {
public:
  // True while the calling thread is inside a CAudioThreadScope.
  static bool isAudioThread() noexcept { return sAudioDepth.find() != nullptr; }

  // True on the recorded main thread, and on any thread but an audio thread
  // while no main thread is recorded (tools and library tests).
  static bool isMainThreadOrUnknown() noexcept {
    if (isAudioThread())
      return false;
    const CMainLoop& loop = CMainLoop::instance();
    return !loop.hasMainThread() || loop.isMainThread();
  }

  [[noreturn]] static void fail(const char* file, int line, const char* what) noexcept {
    std::fprintf(stderr, "%s:%d: thread check failed: %s\n", file, line, what);
    std::abort();
  }

private:
  friend class CAudioThreadScope;
  // The depth of the thread's scopes, held while above 0 (no thread-local:
  // see CThreadSlots).
  static constinit inline CThreadSlots<int> sAudioDepth{};
};

// Marks the calling thread as the audio thread until the scope ends. Scopes
// nest (a flush pass inside a process call).
class CAudioThreadScope {
public:
  CAudioThreadScope() noexcept : depth(&CThreadRole::sAudioDepth.take()) { ++*depth; }
  ~CAudioThreadScope() {
    if (--*depth == 0)
      CThreadRole::sAudioDepth.giveBack(depth);
  }
  CAudioThreadScope(const CAudioThreadScope&) = delete;
  CAudioThreadScope& operator=(const CAudioThreadScope&) = delete;

private:
  // The thread's slot: held until the outermost scope ends.
  int* const depth;
};

} // namespace orv::plat

// Marks a declaration as callable from the audio thread (see CThreadRole).
#define ORV_REALTIME

// Thread checks: on in debug and sanitizer builds (ORV_THREAD_CHECKS), free
// in release builds.
#if defined(ORV_THREAD_CHECKS) && ORV_THREAD_CHECKS
#define ORV_ASSERT_MAIN_THREAD()                                                                   \
  ((::orv::plat::CThreadRole::isMainThreadOrUnknown())                                             \
       ? (void)0                                                                                   \
       : ::orv::plat::CThreadRole::fail(__FILE__, __LINE__, "main-thread call on another thread"))
#define ORV_ASSERT_AUDIO_THREAD()                                                                  \
  ((::orv::plat::CThreadRole::isAudioThread())                                                     \
       ? (void)0                                                                                   \
       : ::orv::plat::CThreadRole::fail(__FILE__, __LINE__, "audio-thread call outside the audio thread"))
#define ORV_ASSERT_NOT_AUDIO_THREAD()                                                              \
  ((!::orv::plat::CThreadRole::isAudioThread())                                                    \
       ? (void)0                                                                                   \
       : ::orv::plat::CThreadRole::fail(__FILE__, __LINE__, "blocking call on the audio thread"))
#else
#define ORV_ASSERT_MAIN_THREAD() ((void)0)
#define ORV_ASSERT_AUDIO_THREAD() ((void)0)
#define ORV_ASSERT_NOT_AUDIO_THREAD() ((void)0)
#endif
