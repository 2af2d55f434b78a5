#include "UI/CWindowRendererThread.h"

#include <algorithm>
#include <cmath>

#include "Platform/CProcessorCount.h"
#include "UI/CWindowRenderer.h"

namespace orv {

CError* CWindowRendererThread::process() noexcept {
  while (window->renderNextSector()) {
  }
  return nullptr;
}

int32_t CWindowRendererThread::allowedWorkers(int32_t processors) noexcept {
  const double share = std::ceil(0.37 * double(std::max(processors, 1)));
  return int32_t(std::min(share, double(kMaxThreads))) - 1;
}

int32_t CWindowRendererThread::allowedWorkers() noexcept {
  return allowedWorkers(plat::CProcessorCount::online());
}

int32_t CWindowRendererThread::workersFor(int64_t units, int32_t allowed) noexcept {
  if (units <= 0 || allowed <= 0)
    return 0;
  // Rounded half away from zero: 300,000 units are one worker.
  const int64_t k = (units + kUnitsPerWorker / 2) / kUnitsPerWorker;
  return int32_t(std::min<int64_t>(k, allowed));
}

} // namespace orv
