#include "Core/CStartTime.h"

#include "Core/CGlobalSeed.h"
#include "Platform/CClock.h"

namespace orv {

namespace {

constinit uint64_t gStartNanos = 0;

// Runs before every other initialiser of the library: the start time, then
// the process seed. Destroyed last, it gives the seed's block back.
class CProcessStart {
public:
  CProcessStart() noexcept {
    gStartNanos = plat::CClock::nowNanos();
    initGlobalSeed();
  }
  ~CProcessStart() { releaseGlobalSeed(); }
};

__attribute__((init_priority(101))) CProcessStart gProcessStart;

} // namespace

uint64_t CStartTime::nanos() noexcept {
  return gStartNanos;
}

double CStartTime::secondsAt(uint64_t now) noexcept {
  return double(int64_t(now - gStartNanos)) * 1e-9;
}

} // namespace orv
