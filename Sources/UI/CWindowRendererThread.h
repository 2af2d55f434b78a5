#pragma once

#include <cstdint>

#include "Core/CWorkerThread.h"

namespace orv {

class CWindowRenderer;

// One worker of a window's parallel paint: renders sectors from the
// window's render queue until it is empty. It touches only the sectors it
// takes and what the views' prepareDraw made, and allocates nothing.
//
// The worker count: with P processors online, n = min(ceil(0.37 P), 9) - 1
// threads are allowed besides the painting one; a paint uses one per
// 600,000 work units (rounded), at most n.
class CWindowRendererThread : public CWorkerThread {
public:
  explicit CWindowRendererThread(CWindowRenderer* window) noexcept : window(window) {}

  [[nodiscard]] CError* process() noexcept override;

  // Work units: 400 per view paint plus one per clipped pixel.
  static constexpr int64_t kUnitsPerViewPaint = 400;
  static constexpr int64_t kUnitsPerWorker = 600000;
  static constexpr int32_t kMaxThreads = 9;

  // n for P processors online (0 for 1 or 2).
  static int32_t allowedWorkers(int32_t processors) noexcept;
  // n for the processors online now (plat::CProcessorCount).
  static int32_t allowedWorkers() noexcept;
  // The workers a paint of that many units uses, at most allowed.
  static int32_t workersFor(int64_t units, int32_t allowed) noexcept;

private:
  CWindowRenderer* window;
};

} // namespace orv
