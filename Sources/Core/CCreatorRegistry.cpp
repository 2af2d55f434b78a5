#include "Core/CCreatorRegistry.h"

#include "Core/CObject.h"

namespace orv {

CCreatorRegistry::CCreatorRegistry() {
  resetDefault();
}

CCreatorRegistry& CCreatorRegistry::instance() {
  // Built on first use, destroyed at unload before globals built earlier.
  static CCreatorRegistry registry;
  return registry;
}

CClassInfo* CCreatorRegistry::newClassInfo() {
  CClassInfo* info = newOwned<CClassInfo>();
  mClassInfos.add(info);
  return info;
}

bool CCreatorRegistry::insert(const CString& tag, CreateFunction create, CClassInfo* info) {
  if (mCreators.find(tag))
    return false;
  CCreator& entry = mCreators[tag];
  entry.create = create;
  entry.info = info;
  return true;
}

const CCreatorRegistry::CCreator* CCreatorRegistry::lookup(const CString& tag) const noexcept {
  auto* node = mCreators.find(tag);
  return node ? &node->value : nullptr;
}

void CCreatorRegistry::clear() {
  mCreators.clear();
  mClassInfos.clear();
  resetDefault();
}

void CCreatorRegistry::resetDefault() {
  mDefault.attrHandlers.clear();
  mDefault.events.clear();
  CObject::registerEvents(&mDefault);
}

} // namespace orv
