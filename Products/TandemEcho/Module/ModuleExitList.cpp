// The module's own list of static destructors. The compiler registers the
// destructor of every static object with __cxa_atexit; defined here (hidden
// by the version script), that call stays inside the module and the list
// runs at unload, in reverse order of registration as __cxa_finalize would
// run it. Registered with the C library instead, every load left entries in
// the process's exit list: a sanitizer's interceptor adds an entry of its
// own (never removed) per registration, so the slots the module's entries
// free at unload are never reused and the list grew by every load's
// registrations.

#include <pthread.h>

#include <cstddef>
#include <cstdlib>

namespace {

struct CExitFunction {
  void (*function)(void*);
  void* argument;
};

constinit pthread_mutex_t gMutex = PTHREAD_MUTEX_INITIALIZER;
constinit CExitFunction* gFunctions = nullptr;
constinit size_t gCount = 0;
constinit size_t gCapacity = 0;

// Runs at unload (and at exit while loaded). A destructor may register a
// further one (a static first used there): it runs too, before the older
// ones.
__attribute__((destructor)) void runExitFunctions() {
  pthread_mutex_lock(&gMutex);
  while (gCount > 0) {
    const CExitFunction last = gFunctions[--gCount];
    pthread_mutex_unlock(&gMutex);
    last.function(last.argument);
    pthread_mutex_lock(&gMutex);
  }
  std::free(gFunctions);
  gFunctions = nullptr;
  gCapacity = 0;
  pthread_mutex_unlock(&gMutex);
}

} // namespace

// The Itanium C++ ABI's registration; every caller is inside the module, so
// the module handle is not kept. Non-zero answers a failure.
extern "C" __attribute__((visibility("hidden"))) int __cxa_atexit(void (*function)(void*), void* argument,
                                                                   void* /*module*/) noexcept {
  pthread_mutex_lock(&gMutex);
  if (gCount == gCapacity) {
    const size_t capacity = gCapacity == 0 ? 256 : 2 * gCapacity;
    void* grown = std::realloc(gFunctions, capacity * sizeof(CExitFunction));
    if (grown == nullptr) {
      pthread_mutex_unlock(&gMutex);
      return -1;
    }
    gFunctions = static_cast<CExitFunction*>(grown);
    gCapacity = capacity;
  }
  gFunctions[gCount++] = {function, argument};
  pthread_mutex_unlock(&gMutex);
  return 0;
}
