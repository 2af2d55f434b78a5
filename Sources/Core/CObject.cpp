#include "Core/CObject.h"

#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CreatorTable.h"

namespace orv {

constinit CObject* CObject::sSharedRoot = nullptr;

namespace {

const char kFullName[] = "full-name";

// The next index for a base name whose wanted index is taken: the largest
// held plus 1, or the first free one from 0 when that would overflow.
int32_t nextChildIndex(const CMap<int32_t, CObject*>& indices) {
  const auto* last = indices.last();
  if (last == nullptr)
    return 0;
  if (last->key < INT32_MAX)
    return last->key + 1;
  int32_t candidate = 0;
  for (auto* n = indices.first(); n != nullptr; n = indices.next(n)) {
    if (n->key < candidate)
      continue;
    if (n->key > candidate)
      break;
    ++candidate;
  }
  return candidate;
}

} // namespace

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
  if (mParent == nullptr && mEventHost != nullptr)
    deleteEventHost(mEventHost);
  mEventHost = nullptr;
  // The template record is released by the data-set loader's code; nothing
  // sets it without that code present.
  mTemplateData = nullptr;
}

// ---------------------------------------------------------------- lifecycle

CError* CObject::init() {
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
  if (child->mTemplateData != nullptr) {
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

void CObject::unlistenAll() {
  // Without an event host the subscriptions are only this object's own
  // records; the host withdraws its side when present.
  listenings.clear();
}

CError* CObject::onReleaseChildBridged(CAttrMap& data) {
  CString sender;
  if (!data.getText("sender", sender) || sender.isEmpty())
    return nullptr;
  // Only a direct child may be released this way.
  for (int32_t i = 0; i < mChildren.count(); ++i) {
    CObject* child = mChildren[i];
    if (child->getFullName() == sender) {
      child->destroy();
      break;
    }
  }
  return nullptr;
}

CError* CObject::handleReleaseChildBridged(CObject* object, CAttrMap& data) {
  if (CError* error = object->onReleaseChildBridged(data))
    return ORV_ERROR(error);
  return nullptr;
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

// ---------------------------------------------------------------- tree

void CObject::initRoot(CObjectEventHost* host) {
  mParent = nullptr;
  mRoot = this;
  mInitAttributes = nullptr;
  mTemplateObject = nullptr;
  for (CAttrValue* v = pendingAttrHandlers; v != nullptr;) {
    CAttrValue* next = v->nextPending;
    v->nextPending = nullptr;
    v->setQueued(false);
    v = next;
  }
  pendingAttrHandlers = nullptr;
  setClassTables(CCreatorRegistry::instance().defaultClassInfo());
  mEventHost = host;
  listenerId = drawListenerId(host);
}

void CObject::setEventHost(CObjectEventHost* host) {
  mEventHost = host;
  listenerId = drawListenerId(host);
}

int32_t CObject::drawListenerId(CObjectEventHost* host) noexcept {
  // Ids are drawn from the tree's event host; a tree without one has -1.
  (void)host;
  return -1;
}

void CObject::deleteEventHost(CObjectEventHost* host) noexcept {
  // The root owns its tree's event host.
  (void)host;
}

void CObject::splitChildName(const CString& name, CString& base, int32_t& index) {
  const int32_t hash = name.find(CString("#"));
  index = 0;
  if (hash < 0) {
    base = name;
    return;
  }
  base = name.mid(0, hash);
  const int32_t length = name.length();
  int32_t i = hash + 1;
  const bool negative = i < length && name[i] == '-';
  if (negative)
    ++i;
  if (i >= length)
    return;
  int64_t value = 0;
  for (; i < length; ++i) {
    const uint32_t c = name[i];
    if (c < '0' || c > '9')
      return;
    value = value * 10 + (c - '0');
    if (value > int64_t(INT32_MAX) + 1)
      return;
  }
  if (negative)
    value = -value;
  if (value > INT32_MAX)
    return;
  index = int32_t(value);
}

CObject* CObject::linkNewChild(const CString& tag, const CString& name) {
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  CObject* child;
  if (const CCreatorRegistry::CCreator* creator = registry.lookup(tag)) {
    child = creator->create();
    child->setClassTables(creator->info);
  } else {
    child = create();
    child->setClassTables(registry.defaultClassInfo());
    if (tag != "template" && tag != "content") {
      CString line("Creating CObject '");
      line += name;
      line += "' (tag '";
      line += tag;
      line += "')";
      const CString& parentName = getFullName();
      if (!parentName.isEmpty()) {
        line += " // ";
        line += parentName;
      }
      log(line, true);
    }
  }
  child->mParent = this;
  child->mEventHost = mEventHost;
  child->listenerId = drawListenerId(mEventHost);
  child->mRoot = mRoot;
  child->mTag = tag;
  child->mTemplateObject = nullptr;
  child->mInitAttributes = nullptr;
  return child;
}

CError* CObject::addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplates) {
  if (mReadOnly) {
    child = nullptr;
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_addChild_ReadOnly Error adding child to read-only object.");
  }
  // Run-time templates are resolved by the data-set loader's code.
  (void)useTemplates;
  CObject* created = linkNewChild(tag, name);
  child = created;

  CString base;
  int32_t index = 0;
  splitChildName(name, base, index);
  CMap<int32_t, CObject*>& indices = mChildNames[base];
  if (indices.find(index) != nullptr)
    index = nextChildIndex(indices);
  indices[index] = created;

  CString childName(base);
  if (index != 0) {
    childName.appendChar('#');
    childName += CString::fromInt(index);
  }
  const CString& parentName = getFullName();
  if (parentName.isEmpty()) {
    created->mAttributes.setFromString(CString(kFullName), childName);
  } else {
    CString fullName(parentName);
    fullName.appendChar('.');
    fullName += childName;
    created->mAttributes.setFromString(CString(kFullName), fullName);
  }

  mChildren.add(created);
  if (CError* error = onChildAdded(created))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CObject::unlinkChildName(CObject* child) {
  if (child == nullptr)
    return;
  // The child's name is its full name without this object's full name and ".".
  const CString& full = child->getFullName();
  const CString& own = getFullName();
  CString name;
  if (own.isEmpty())
    name = full;
  else if (full.length() > own.length() && full.mid(0, own.length()) == own && full[own.length()] == '.')
    name = full.mid(own.length() + 1);
  else
    name = child->getShortName();
  CString base;
  int32_t index = 0;
  splitChildName(name, base, index);
  if (auto* outer = mChildNames.find(base)) {
    if (auto* inner = outer->value.find(index); inner != nullptr && inner->value == child) {
      outer->value.erase(inner);
      if (outer->value.isEmpty())
        mChildNames.erase(outer);
      return;
    }
  }
  // The name no longer matches its entry ("full-name" was overwritten).
  for (auto* outer = mChildNames.first(); outer != nullptr; outer = mChildNames.next(outer)) {
    for (auto* inner = outer->value.first(); inner != nullptr; inner = outer->value.next(inner)) {
      if (inner->value == child) {
        outer->value.erase(inner);
        if (outer->value.isEmpty())
          mChildNames.erase(outer);
        return;
      }
    }
  }
}

void CObject::destroy() {
  deinit();
  const CArray<CObject*, 8> children(mChildren);
  for (int32_t i = children.count() - 1; i >= 0; --i) {
    // A child's deinit may already have destroyed a sibling.
    if (mChildren.indexOf(children[i]) >= 0)
      children[i]->destroy();
  }
  detach();
  delete this;
}

// ---------------------------------------------------------------- attributes

const CString& CObject::getFullName() const noexcept {
  CAttrValue* value = mAttributes.findValue(kFullName);
  if (value == nullptr)
    return emptyString;
  const CString* text = value->textForm();
  return text ? *text : emptyString;
}

CString CObject::getShortName() const {
  const CString& full = getFullName();
  const int32_t dot = full.findLast(CString("."));
  return dot < 0 ? full : full.mid(dot + 1);
}

CError* CObject::setAttr(CObject* source, const CString& name, const CAttrValue& value) {
  (void)source;
  if (CError* error = setAttrValue(name, value, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrValue(const CString& name, const CAttrValue& value, bool immediate) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  // Text values expand their brace references when set; that expansion
  // belongs with the reference lookup and is not applied here.
  CAttrValue& entry = mAttributes.entry(name);
  entry = value;
  if (CError* error = callAttrHandler(name, entry, immediate))
    return ORV_ERROR(error, getFullName());
  if (CError* error = notifySchemeDependents(name, entry))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrString(const CString& name, const CString& text, bool immediate) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  CAttrValue& entry = mAttributes.entry(name);
  entry.setFromString(text);
  if (CError* error = callAttrHandler(name, entry, immediate))
    return ORV_ERROR(error, getFullName());
  if (CError* error = notifySchemeDependents(name, entry))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::callAttrHandler(const CString& name, CAttrValue& value, bool immediate) {
  if (!value.isHandlerResolved())
    value.resolveHandler(mAttrHandlers ? mAttrHandlers->lookup(name) : nullptr);
  if (value.handler == nullptr)
    return nullptr;
  if (!immediate) {
    if (!value.isQueued()) {
      value.nextPending = pendingAttrHandlers;
      pendingAttrHandlers = &value;
      value.setQueued(true);
    }
    return nullptr;
  }
  if (CError* error = value.handler(this, value))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CObject::runPendingAttrHandlers() {
  if (mReadOnly)
    return nullptr;
  CAttrValue* v = pendingAttrHandlers;
  pendingAttrHandlers = nullptr;
  while (v != nullptr) {
    CAttrValue* next = v->nextPending;
    v->nextPending = nullptr;
    v->setQueued(false);
    if (CError* error = v->handler(this, *v)) {
      // The handlers not run are dropped from the list; a later set queues
      // them again.
      for (CAttrValue* rest = next; rest != nullptr;) {
        CAttrValue* after = rest->nextPending;
        rest->nextPending = nullptr;
        rest->setQueued(false);
        rest = after;
      }
      return ORV_ERROR(error);
    }
    v = next;
  }
  return nullptr;
}

CError* CObject::notifySchemeDependents(const CString& name, const CAttrValue& value) {
  for (auto* n = schemeDependents.first(); n != nullptr; n = schemeDependents.next(n)) {
    CError* error = nullptr;
    if (n->value.isEmpty()) {
      error = n->key->setAttr(this, name, value);
    } else if (auto* mapped = n->value.find(name)) {
      error = n->key->setAttr(this, mapped->value, value);
    }
    if (error != nullptr)
      return ORV_ERROR(error, getFullName());
  }
  return nullptr;
}

CError* CObject::applyAttributes(const CAttrMap& attributes, bool runPending) {
  if (mReadOnly)
    return nullptr;
  for (auto* n = attributes.first(); n != nullptr; n = attributes.next(n)) {
    if (CError* error = setAttrValue(n->key, n->value, false))
      return ORV_ERROR(error, getFullName());
  }
  if (runPending) {
    if (CError* error = runPendingAttrHandlers())
      return ORV_ERROR(error, getFullName());
  }
  return nullptr;
}

} // namespace orv
