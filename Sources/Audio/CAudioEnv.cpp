#include "Audio/CAudioEnv.h"

namespace orv {

CAudioEnv::~CAudioEnv() = default;

void CAudioEnv::setActive(bool on) noexcept {
  spinLock.lock();
  active = on ? 1 : 0;
  spinLock.unlock();
}

} // namespace orv
