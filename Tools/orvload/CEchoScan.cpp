#include "CEchoScan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvload {

std::vector<CEchoScan::CEcho> CEchoScan::find(const CWavFile& file, double threshold, int64_t window,
                                              size_t count) {
  std::vector<CEcho> echoes;
  const int64_t frames = file.frames();
  for (int c = 0; c < file.channels; ++c)
    for (int64_t i = 0; i < frames; ++i) {
      const double size = std::fabs(file.at(i, c));
      if (!(size >= threshold))
        continue;
      bool peak = true;
      // Strictly larger than what comes before, so a flat top counts once.
      for (int64_t j = std::max<int64_t>(0, i - window); j < i && peak; ++j)
        peak = std::fabs(file.at(j, c)) < size;
      for (int64_t j = i + 1; j <= std::min(frames - 1, i + window) && peak; ++j)
        peak = std::fabs(file.at(j, c)) <= size;
      if (peak)
        echoes.push_back(CEcho{i, c, file.at(i, c)});
    }
  std::stable_sort(echoes.begin(), echoes.end(),
                   [](const CEcho& a, const CEcho& b) { return a.frame < b.frame; });
  if (echoes.size() > count)
    echoes.resize(count);
  return echoes;
}

std::string CEchoScan::describe(const CEcho& echo, int channels, int rate) {
  const char* names[] = {"L", "R"};
  const std::string channel =
      channels == 2 ? names[echo.channel] : channels == 1 ? "M" : "ch" + std::to_string(echo.channel + 1);
  char text[160];
  std::snprintf(text, sizeof(text), "%-4s %9lld  %9.6f s  %+.6f  %+7.2f dB", channel.c_str(),
                static_cast<long long>(echo.frame), rate > 0 ? double(echo.frame) / rate : 0.0, echo.value,
                20.0 * std::log10(std::fabs(echo.value)));
  return text;
}

} // namespace orvload
