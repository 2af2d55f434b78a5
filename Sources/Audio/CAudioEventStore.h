#pragma once

#include <cstdint>

#include "Audio/CAudioEvent.h"
#include "Core/CCheckedObject.h"
#include "Platform/CThreadRole.h"

namespace orv {

// The timed events of one host block, in a store reserved on the main
// thread that never grows on the audio thread: an adapter adds events in
// arrival order, the block sorts them by offset (arrival order kept between
// equal offsets, offsets clamped into the block) and walks them in that
// order. An event added to a full store is refused.
class CAudioEventStore : public CCheckedObject {
public:
  CAudioEventStore() noexcept = default;
  ~CAudioEventStore();
  CAudioEventStore(const CAudioEventStore&) = delete;
  CAudioEventStore& operator=(const CAudioEventStore&) = delete;

  // Room for capacity events (main thread); the store ends empty.
  void reserve(int32_t capacity);
  int32_t capacity() const noexcept { return room; }

  // False, and nothing stored, when the store is full.
  ORV_REALTIME bool add(const CAudioEvent& event) noexcept;
  ORV_REALTIME void clear() noexcept {
    used = 0;
    next = 0;
  }
  // Clamps every offset to 0 .. frames - 1 (0 for an empty block) and sorts
  // by offset, keeping arrival order among equal offsets; rewinds the walk.
  ORV_REALTIME void sort(int32_t frames) noexcept;

  int32_t count() const noexcept { return used; }
  const CAudioEvent& at(int32_t i) const noexcept { return events[i]; }
  // The walk: the next event to apply, or null once every event was taken.
  const CAudioEvent* peek() const noexcept { return next < used ? &events[next] : nullptr; }
  void advance() noexcept { ++next; }
  int32_t nextIndex() const noexcept { return next; }

private:
  void freeAll() noexcept;
  // The end of the run in order that starts at start (end when start is).
  static int32_t runEnd(const CAudioEvent* list, int32_t start, int32_t end) noexcept;

  CAudioEvent* events = nullptr;
  // Merge scratch of the same size.
  CAudioEvent* scratch = nullptr;
  int32_t room = 0;
  int32_t used = 0;
  int32_t next = 0;
};

} // namespace orv
