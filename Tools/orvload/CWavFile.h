#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvload {

// A whole sound file in memory, read and written through libsndfile:
// interleaved samples as doubles, the channel count and the rate. Files are
// written as WAV of 32-bit or 64-bit floats, so renders keep their samples.
class CWavFile {
public:
  std::vector<double> samples;
  int channels = 0;
  int rate = 0;

  int64_t frames() const noexcept { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
  double at(int64_t frame, int channel) const noexcept {
    return samples[size_t(frame) * size_t(channels) + size_t(channel)];
  }

  // Empty on success, else the reason.
  std::string read(const std::string& path);
  std::string write(const std::string& path, bool use64) const;
};

} // namespace orvload
