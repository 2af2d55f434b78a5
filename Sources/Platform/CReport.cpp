#include "Platform/CReport.h"

#include <atomic>
#include <cstdio>

namespace orv::plat {

namespace {
constinit std::atomic<CReport::Sink> gSink{nullptr};
}

CReport::Sink CReport::setSink(Sink sink) noexcept { return gSink.exchange(sink, std::memory_order_acq_rel); }

void CReport::line(const char* text) noexcept {
  if (text == nullptr)
    text = "";
  if (Sink sink = gSink.load(std::memory_order_acquire))
    sink(text);
  else
    std::fprintf(stderr, "%s\n", text);
}

} // namespace orv::plat
