#pragma once

#include <atomic>

#include "Audio/CAudioErrorBuffer.h"

namespace orv {

class CAudioEnv;
class CAudioParamCollector;
class CAudioVizCollector;
class CPagedTable;

// What every process of one plug-in instance receives at creation: the
// environment, the table of buffer pools and workspaces, the parameter
// collector, the visualisation collector, the buffer in which errors found
// on the audio thread wait for the main thread, whether the graph is at rest
// and the delay memory reserved.
struct CAudioProcessContext {
  // The graph was reset and no host block has run since (the host restores
  // a state or sets parameters before it plays): changes take effect at
  // once instead of fading or gliding, since nothing sounds yet. The
  // instance raises it where it resets the graph and lowers it after the
  // first host sub-block; processes read it in their prepare pass.
  bool isAtRest() const noexcept { return atRest.load(std::memory_order_relaxed); }
  void setAtRest(bool rest) noexcept { atRest.store(rest, std::memory_order_relaxed); }

  // The past input the instance keeps resident for each interpolated delay
  // line: seconds at a sample rate (0: nothing reserved). The instance sets
  // them where it reserves the lines' pages, before it processes at that
  // rate; a line made at that rate then holds that much (at most its own
  // longest delay) for as long as it lives.
  std::atomic<double> reservedDelaySeconds{0.0};
  std::atomic<double> reservedDelayRate{0.0};

  CAudioEnv* env = nullptr;
  CPagedTable* poolTable = nullptr;
  CAudioParamCollector* collector = nullptr;
  CAudioVizCollector* vizCollector = nullptr;
  CAudioErrorBuffer errors;
  std::atomic<bool> atRest{false};
};

} // namespace orv
