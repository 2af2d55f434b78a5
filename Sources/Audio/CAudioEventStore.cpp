#include "Audio/CAudioEventStore.h"

#include <algorithm>

#include "Core/COrvMemAllocator.h"

namespace orv {

CAudioEventStore::~CAudioEventStore() {
  freeAll();
}

void CAudioEventStore::freeAll() noexcept {
  if (events != nullptr)
    COrvMemAllocator::free(events);
  if (scratch != nullptr)
    COrvMemAllocator::free(scratch);
  events = nullptr;
  scratch = nullptr;
  room = 0;
  used = 0;
  next = 0;
}

void CAudioEventStore::reserve(int32_t capacity) {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  freeAll();
  if (capacity <= 0)
    return;
  const uint64_t bytes = uint64_t(capacity) * sizeof(CAudioEvent);
  events = static_cast<CAudioEvent*>(COrvMemAllocator::allocate(bytes));
  scratch = static_cast<CAudioEvent*>(COrvMemAllocator::allocate(bytes));
  room = capacity;
}

bool CAudioEventStore::add(const CAudioEvent& event) noexcept {
  if (used >= room)
    return false;
  events[used++] = event;
  return true;
}

void CAudioEventStore::sort(int32_t frames) noexcept {
  const int32_t last = std::max(frames - 1, 0);
  for (int32_t i = 0; i < used; ++i)
    events[i].offset = std::clamp(events[i].offset, 0, last);
  // Bottom-up merge sort: stable, and its scratch is reserved.
  CAudioEvent* from = events;
  CAudioEvent* to = scratch;
  for (int32_t width = 1; width < used; width *= 2) {
    for (int32_t lo = 0; lo < used; lo += 2 * width) {
      const int32_t mid = std::min(lo + width, used);
      const int32_t hi = std::min(lo + 2 * width, used);
      int32_t a = lo;
      int32_t b = mid;
      for (int32_t k = lo; k < hi; ++k)
        to[k] = (a < mid && (b >= hi || from[a].offset <= from[b].offset)) ? from[a++] : from[b++];
    }
    std::swap(from, to);
  }
  if (from != events)
    std::copy(from, from + used, events);
  next = 0;
}

} // namespace orv
