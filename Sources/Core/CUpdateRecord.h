#pragma once

#include <cstdint>

namespace orv {

// What a notifier hands to its listeners. Notifiers that say more derive their
// own record from this one; the notifier itself reads only the key. Listeners
// compare origin with themselves to skip changes they made.
struct CUpdateRecord {
  const void* origin = nullptr; // the object that caused the change, or null
  int64_t key = 0;
};

} // namespace orv
