#include "UI/CPresetManagerListListener.h"

#include "UI/CPresetManager.h"

namespace orv {

CPresetManagerListListener::~CPresetManagerListListener() {
  setNotifier(nullptr);
}

void CPresetManagerListListener::update(const CUpdateRecord* record) {
  (void)record;
  if (CPresetManager* manager = owner())
    manager->postSharedBanksUpdate();
}

} // namespace orv
