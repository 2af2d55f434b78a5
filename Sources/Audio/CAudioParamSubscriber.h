#pragma once

#include <cstdint>

namespace orv {

class CAudioParam;

// One audio-side subscription to a parameter. The records live in the
// collector's pool; the parameter links them in subscription order.
struct CAudioParamSubscriber {
  CAudioParam* param = nullptr;
  // Set to 1 when a matching change reaches the audio copy.
  uint8_t* dirty = nullptr;
  // Receives the groups of the matching changes (bit g for group g).
  uint32_t* mask = nullptr;
  // -1: every group or element.
  int32_t group = -1;
  int32_t element = -1;
  CAudioParamSubscriber* previous = nullptr;
  // Also the free-list link while the record is unused.
  CAudioParamSubscriber* next = nullptr;
  // For the subscriber's owner to chain its own subscriptions.
  CAudioParamSubscriber* ownerNext = nullptr;
};

} // namespace orv
