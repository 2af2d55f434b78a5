#include "Core/CObject.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObjectEventHost.h"

namespace orv {

namespace {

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
  return host ? host->drawListenerId() : -1;
}

void CObject::deleteEventHost(CObjectEventHost* host) noexcept {
  delete host;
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

CObject* CObject::linkNewChild(const CString& requestedTag, const CString& name, bool useTemplates) {
  CCreatorRegistry& registry = CCreatorRegistry::instance();
  CObject* templateObject = useTemplates ? findRuntimeTemplate(requestedTag) : nullptr;
  const CString& tag = templateObject ? templateObject->mTemplateType : requestedTag;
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
  child->mTemplateObject = templateObject;
  child->mInitAttributes = nullptr;
  return child;
}

CError* CObject::addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplates) {
  if (mReadOnly) {
    child = nullptr;
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_addChild_ReadOnly Error adding child to read-only object.");
  }
  CObject* created = linkNewChild(tag, name, useTemplates);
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
    created->mAttributes.setFromString(CString(kFullNameAttribute), childName);
  } else {
    CString fullName(parentName);
    fullName.appendChar('.');
    fullName += childName;
    created->mAttributes.setFromString(CString(kFullNameAttribute), fullName);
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

// ---------------------------------------------------------------- run-time templates

CObject* CObject::findRuntimeTemplate(const CString& name) const {
  for (const CObject* o = this; o != nullptr; o = o->mParent) {
    if (const auto* node = o->mTemplates.find(name))
      return node->value;
  }
  if (sSharedRoot != nullptr) {
    if (const auto* node = sSharedRoot->mTemplates.find(name))
      return node->value;
  }
  return nullptr;
}

void CObject::addRuntimeTemplate(CObject* child, const CString& type) {
  child->mTemplateType = type;
  mTemplates[child->getShortName()] = child;
}

CError* CObject::createChild(CObject*& out, const CString& tag, const CString& name, bool requireTemplate,
                             CAttrMap* initAttrs, const CAttrMap* attrs) {
  out = nullptr;
  if (requireTemplate && !isTemplateDefined(tag)) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_createChild_NoTemplate Run-time template '%1' does not exist.", tag);
  }
  CObject* child = nullptr;
  if (CError* error = addChild(child, tag, name, true))
    return ORV_ERROR(error, getFullName());
  out = child;
  if (child == nullptr) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_createChild_InvalidObjectClass Object of invalid class created (child tag "
                     "'%1', child name '%2').",
                     tag, name);
  }
  child->mInitAttributes = initAttrs;
  CError* error = nullptr;
  if (attrs != nullptr)
    error = child->applyAttributes(*attrs, false);
  if (error == nullptr)
    error = child->init();
  if (error == nullptr)
    error = child->postInit();
  if (error == nullptr)
    error = child->initChilds();
  // The list belongs to the caller and is not kept.
  child->mInitAttributes = nullptr;
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
