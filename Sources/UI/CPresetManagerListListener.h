#pragma once

#include "Core/CAppDataListener.h"

namespace orv {

class CPresetManager;

// The preset manager's subscription to its user-bank entry: a save of that
// entry by any instance of the process posts "shared-banks-update" to the
// manager, which reloads on the main thread.
class CPresetManagerListListener : public CAppDataListener<CPresetManager> {
public:
  CPresetManagerListListener() noexcept = default;
  // Detaches first: a save must not reach a listener that is half gone.
  ~CPresetManagerListListener() override;

  void update(const CUpdateRecord* record) override;
};

} // namespace orv
