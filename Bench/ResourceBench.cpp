// Decoding the product's embedded image sets and fonts as start-up does
// (QRAZ block, records, ranges): the time of each and their sum, against a
// goal of 20 ms in total.
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/EmbeddedResourceRow.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double kGoalMs = 20.0;
constexpr int kRounds = 20;

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The best of kRounds decodes of one item, in milliseconds; -1 on an error.
double decodeMs(const orv::EmbeddedResourceRow& row, bool font) {
  uint32_t size = 0;
  std::memcpy(&size, row.blob, 4);
  orv::CByteArray bytes;
  bytes.assign(row.blob + 4, int32_t(size));
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    orv::CError* err = nullptr;
    if (font) {
      orv::CFont f;
      err = f.loadMemory(bytes);
    } else {
      orv::CImageSet s;
      err = s.loadMemory(bytes);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (err) {
      orv::logAndRelease(err);
      return -1;
    }
    best = ms < best ? ms : best;
  }
  return best;
}

} // namespace

int main() {
  double total = 0;
  int count = 0;
  std::printf("%-40s %10s\n", "resource", "ms");
  for (const orv::EmbeddedResourceRow* row = orv::EmbeddedResourceTable; row->blob != nullptr; ++row) {
    const std::string name = row->name;
    const bool font = endsWith(name, ".fnt");
    if (!font && !endsWith(name, ".is"))
      continue;
    const double ms = decodeMs(*row, font);
    if (ms < 0) {
      std::printf("%-40s failed\n", name.c_str());
      return 1;
    }
    std::printf("%-40s %10.3f\n", name.c_str(), ms);
    total += ms;
    ++count;
  }
  std::printf("%-40s %10.3f  (%d resources, best of %d runs each; goal: under %.0f ms%s)\n", "total", total,
              count, kRounds, kGoalMs, total < kGoalMs ? "" : ", over the goal");
  return 0;
}
