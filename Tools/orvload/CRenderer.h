#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CHostModule.h"

namespace orvload {

// Renders a sound file through a loaded module's effect, offline, the way a
// host would: the input file's rate, a preset chosen by its name in the
// program list, parameters set by their titles and their own texts (as a
// user types them: getParamValueByString, then setParamNormalized on the
// controller and the same value at offset 0 of the first block), 32- or
// 64-bit processing, any block size, the host tempo in the process context.
// The parameters reach the processor in a flush (a call without buses)
// before the first block, so a latency they set is known from the start,
// and a pre-roll of silence (its output dropped) runs before the input
// starts, as in a host that runs while stopped (a plug-in that smooths
// changes may let them settle there; one that smooths only changes made
// while it plays needs none).
// The output is latency-compensated (the plug-in's latency is rendered past
// the end and dropped at the start) and written as float or double WAV
// through libsndfile, with the main output bus's channels. It runs past
// the input by the tail asked for, or else by the tail the plug-in reports
// for its settings (getTailSamples), at most 30 s; an infinite tail gives
// 30 s. Input files of more than two channels are refused.
class CRenderer {
public:
  struct COptions {
    std::string input, output;
    std::string preset;
    std::vector<std::pair<std::string, std::string>> params; // title, text
    int32_t block = 512;
    bool use64 = false;
    double tempo = 120.0;
    bool tempoValid = true;
    // Below 0: the plug-in's own tail (tailFrames).
    double tailSeconds = -1.0;
    double prerollSeconds = 0.5;
  };

  explicit CRenderer(CHostModule& module) noexcept : module(module) {}

  // Empty on success, else the reason; report receives one summary line.
  std::string render(const COptions& options, std::string& report);

  // The frames rendered past the input for a tail the plug-in reports:
  // kInfiniteTail and anything longer than kMaxTailSeconds give that long.
  static constexpr double kMaxTailSeconds = 30.0;
  static int64_t tailFrames(uint32_t reported, int rate) noexcept;

private:
  CHostModule& module;
};

} // namespace orvload
