#pragma once

#include <cstdint>

#include "Core/CAppDataListener.h"
#include "Core/CString.h"

namespace orv {

class CObjectEventBridge;
class CPresetManager;

// The preset manager's subscription to its user-bank entry: a save of that
// entry by any instance of the process posts "shared-banks-update" to the
// manager through its event bridge, so that the manager reloads on the main
// thread. The post's target is taken while no save can reach the listener.
class CPresetManagerListListener : public CAppDataListener<CPresetManager> {
public:
  CPresetManagerListListener() noexcept = default;
  // Detaches first: a save must not reach a listener that is half gone.
  ~CPresetManagerListListener() override;

  // The bridge that posts, the receiver's full name and its listener id;
  // a null bridge posts nothing.
  void setPostTarget(CObjectEventBridge* bridge, const CString& name, int32_t listenerId) noexcept;

  void update(const CUpdateRecord* record) override;

private:
  CObjectEventBridge* postBridge = nullptr;
  CString postName;
  int32_t postListenerId = -1;
};

} // namespace orv
