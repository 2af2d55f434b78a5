#include "UI/CViewState.h"

#include "Core/CClassInfo.h"

namespace orv {

bool CViewState::isOwnAttribute(const CString& name) noexcept {
  return name == "duration" || name == "morph-duration" || name == "full-name";
}

CObject* CViewState::create() {
  return new CViewState();
}

void CViewState::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
