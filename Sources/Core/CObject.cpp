#include "Core/CObject.h"

#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CTemplateData.h"
#include "Core/CreatorTable.h"

namespace orv {

constinit CObject* CObject::sSharedRoot = nullptr;

CObject::CObject() noexcept
    : mAttrHandlers(nullptr),
      pendingAttrHandlers(nullptr),
      mEventBridge(nullptr),
      mEvents(nullptr),
      mState(0),
      mReadOnly(false),
      mTemplateData(nullptr),
      mInitAttributes(nullptr),
      mTemplateObject(nullptr),
      mEventHost(nullptr),
      mParent(nullptr),
      mRoot(nullptr),
      listenerId(0),
      ownerThread(),
      useParentBridge(true) {}

CObject::~CObject() {
  sDestroyed.fetch_add(1, std::memory_order_relaxed);
  if (mParent == nullptr && mEventHost != nullptr)
    deleteEventHost(mEventHost);
  mEventHost = nullptr;
  orvDelete(mTemplateData);
  mTemplateData = nullptr;
}

// ---------------------------------------------------------------- lifecycle

CError* CObject::init() {
  if (CError* error = instantiateTemplate(true))
    return ORV_ERROR(error, getFullName());
  if (mInitAttributes != nullptr) {
    if (CError* error = applyAttributes(*mInitAttributes, false))
      return ORV_ERROR(error, getFullName());
  }
  mState = 1;
  return nullptr;
}

CError* CObject::postInit() {
  if (CError* error = runPendingAttrHandlers())
    return ORV_ERROR(error, getFullName());
  mState = 2;
  if (CError* error = instantiateTemplate(false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::initChilds() {
  mState = 3;
  mReadOnly = sSharedRoot == nullptr;
  return nullptr;
}

CError* CObject::onChildAdded(CObject* child) {
  (void)child;
  return nullptr;
}

void CObject::removeChild(CObject* child) {
  const int32_t index = mChildren.indexOf(child);
  if (index >= 0)
    mChildren.removeAt(index);
  unlinkChildName(child);
  if (!mTemplates.isEmpty()) {
    auto* node = mTemplates.find(child->getShortName());
    if (node != nullptr && node->value == child)
      mTemplates.erase(node);
  }
}

void CObject::deinit() {
  unlistenAll();
  for (auto& entry : schemes)
    entry.key->schemeDependents.remove(this);
  for (auto& entry : schemeDependents)
    entry.key->schemes.remove(this);
  schemes.clear();
  schemeDependents.clear();
}

void CObject::detach() {
  if (mParent != nullptr)
    mParent->removeChild(this);
}

// ---------------------------------------------------------------- creation

CObject* CObject::create() {
  return new CObject();
}

void CObject::registerEvents(CClassInfo* info) {
  info->events.addData("release-child-bridged", &CObject::handleReleaseChildBridged);
}

CClassInfo* CObject::newClassInfo() {
  return CCreatorRegistry::instance().newClassInfo();
}

CError* CObject::registerCreator(const CString& tag, CreateFunction create, CClassInfo* info) {
  if (!CCreatorRegistry::instance().insert(tag, create, info)) {
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CObject_registerCreator Creator for '%1' has already been registered.", tag);
  }
  return nullptr;
}

CError* CObject::registerCreators(const CreatorTable* table) {
  if (table == nullptr)
    return nullptr;
  for (const CreatorTable* row = table; row->create != nullptr; ++row) {
    CClassInfo* info = newClassInfo();
    if (row->registerEvents != nullptr)
      row->registerEvents(info);
    if (CError* error = registerCreator(CString(row->tag), row->create, info))
      return ORV_ERROR(error);
  }
  return nullptr;
}

void CObject::setClassTables(CClassInfo* info) noexcept {
  mAttrHandlers = info ? &info->attrHandlers : nullptr;
  mEvents = info ? &info->events : nullptr;
}

} // namespace orv
