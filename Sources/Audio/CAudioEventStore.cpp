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
  next = 0;
  if (used < 2)
    return;
  // Merges of neighbouring runs already in order (an adapter adds each
  // parameter's points in order), pass by pass until one run is left:
  // stable, and its scratch is reserved.
  CAudioEvent* from = events;
  CAudioEvent* to = scratch;
  for (int32_t first = runEnd(from, 0, used); first < used; first = runEnd(from, 0, used)) {
    for (int32_t lo = 0, mid = first; lo < used; mid = runEnd(from, lo, used)) {
      const int32_t hi = runEnd(from, mid, used);
      int32_t a = lo;
      int32_t b = mid;
      for (int32_t k = lo; k < hi; ++k)
        to[k] = (a < mid && (b >= hi || from[a].offset <= from[b].offset)) ? from[a++] : from[b++];
      lo = hi;
    }
    std::swap(from, to);
  }
  if (from != events)
    std::copy(from, from + used, events);
  next = 0;
}

int32_t CAudioEventStore::runEnd(const CAudioEvent* list, int32_t start, int32_t end) noexcept {
  if (start >= end)
    return end;
  int32_t i = start + 1;
  while (i < end && list[i - 1].offset <= list[i].offset)
    ++i;
  return i;
}

} // namespace orv
