#pragma once

#include "Core/COwnedUpdateListener.h"

namespace orv {

// The base of listeners of an application-data store: attached with
// setNotifier(store, data name), the store's getKey turning the name into
// the key that its saves of that name are notified under.
template <class T>
class CAppDataListener : public COwnedUpdateListener<T> {
public:
  using COwnedUpdateListener<T>::COwnedUpdateListener;
};

} // namespace orv
