#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CWavFile.h"

namespace orvload {

// The echoes in a rendered impulse response: per channel, every sample at
// or above a threshold (in magnitude) that is the largest within a window
// around it, in time order (channel order within a frame). An echo that
// glides or is filtered is found at its peak.
class CEchoScan {
public:
  struct CEcho {
    int64_t frame;
    int channel;
    double value;
  };

  static std::vector<CEcho> find(const CWavFile& file, double threshold = 1e-3, int64_t window = 32,
                                 size_t count = 16);
  // "L  18900  0.428571 s  0.501187  -6.00 dB"
  static std::string describe(const CEcho& echo, int channels, int rate);
};

} // namespace orvload
