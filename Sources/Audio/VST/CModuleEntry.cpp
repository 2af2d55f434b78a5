#include "Audio/VST/CModuleEntry.h"

#include <pthread.h>

#include "Platform/CMainLoop.h"

namespace orv::vst {

namespace {

int32_t gDepth = 0;

} // namespace

bool CModuleEntry::enter(bool usable) noexcept {
  if (!usable)
    return false;
  if (gDepth++ == 0)
    plat::CMainLoop::instance().setMainThread(pthread_self());
  return true;
}

bool CModuleEntry::exit() noexcept {
  if (gDepth > 0)
    --gDepth;
  return true;
}

int32_t CModuleEntry::depth() noexcept {
  return gDepth;
}

} // namespace orv::vst
