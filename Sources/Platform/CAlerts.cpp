#include "Platform/CAlerts.h"

#include <atomic>

namespace orv::plat {

namespace {
std::atomic<CAlerts::Answer> gAnswer{CAlerts::Answer::kNone};
}

void CAlerts::setAnswer(Answer answer) noexcept { gAnswer.store(answer, std::memory_order_relaxed); }

CAlerts::Answer CAlerts::answer() noexcept { return gAnswer.load(std::memory_order_relaxed); }

} // namespace orv::plat
