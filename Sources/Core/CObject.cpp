#include "Core/CObject.h"

#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CDataSetCursor.h"
#include "Core/CDataSetStringTable.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CObjectEventHost.h"
#include "Core/CResourceReader.h"
#include "Core/CStartTime.h"
#include "Core/CStringArray.h"
#include "Core/CTemplateData.h"
#include "Core/CreatorTable.h"
#include "Platform/CClock.h"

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

void CObject::unlistenAll() {
  if (mEventHost != nullptr) {
    for (auto* sender = listenings.first(); sender != nullptr; sender = listenings.next(sender)) {
      for (auto* event = sender->value.first(); event != nullptr; event = sender->value.next(event))
        mEventHost->removeListener(this, sender->key, event->key);
    }
  }
  listenings.clear();
}

// ---------------------------------------------------------------- events

CError* CObject::runEvent(const CString& name, CAttrMap& data) {
  const CEventMap::CEntry* entry = mEvents ? mEvents->find(name) : nullptr;
  if (entry == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CObject_runEvent_UnknownEvent Unknown event '%1'.", name);
  CError* error = entry->takesData ? entry->dataHandler(this, data) : entry->plainHandler(this);
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::runEvent(const CString& name) {
  CAttrMap data;
  return runEvent(name, data);
}

CError* CObject::sendEvent(const CString& name, bool forceBridge) {
  if (mEventHost == nullptr)
    return nullptr;
  CAttrMap data;
  return sendEventWithData(name, data, forceBridge);
}

CError* CObject::sendEventWithData(const CString& name, CAttrMap& data, bool forceBridge) {
  if (mEventHost == nullptr)
    return nullptr;
  if (CError* error = mEventHost->sendEvent(getFullName(), name, data, forceBridge))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CObject::listenObject(const CString& sender, const CString& event, const CString& handlerName) {
  const CEventMap::CEntry* entry = mEvents ? mEvents->find(handlerName) : nullptr;
  if (entry == nullptr) {
    CString line("Event handler '");
    line += handlerName;
    line += "' not found in listenObject().";
    const CString& own = getFullName();
    if (!own.isEmpty()) {
      line += " // ";
      line += own;
    }
    log(line, true);
    return;
  }
  CMap<CString, CEventMap::CEntry>& events = listenings[sender];
  if (events.find(event) != nullptr)
    return;
  events[event] = *entry;
  if (mEventHost != nullptr)
    mEventHost->addListener(this, handlerName, sender, event, *entry);
}

void CObject::unlistenObject(const CString& sender, const CString& event) {
  auto* senderNode = listenings.find(sender);
  if (senderNode == nullptr)
    return;
  auto* eventNode = senderNode->value.find(event);
  if (eventNode == nullptr)
    return;
  senderNode->value.erase(eventNode);
  if (senderNode->value.isEmpty())
    listenings.erase(senderNode);
  if (mEventHost != nullptr)
    mEventHost->removeListener(this, sender, event);
}

bool CObject::isListening(const CString& sender, const CString& event) const {
  auto* senderNode = listenings.find(sender);
  return senderNode != nullptr && senderNode->value.find(event) != nullptr;
}

CObject* CObject::findEventBridge() const noexcept {
  for (const CObject* o = this; o != nullptr; o = o->mParent) {
    if (!o->useParentBridge)
      return o->mEventBridge ? const_cast<CObject*>(o) : nullptr;
  }
  return nullptr;
}

void CObject::sendBridgedEvent(CObject* listener, const CString& sender, const CString& handlerName,
                               CAttrMap& data) {
  const CObject* owner = listener ? listener->findEventBridge() : nullptr;
  if (owner == nullptr)
    return;
  data.setFromString(CString("sender"), sender);
  data.setFromString(CString("listener"), listener->getFullName());
  data.entry(CString("listener-id")).setInt(listener->listenerId);
  data.setFromString(CString("listener-proc"), handlerName);
  if (CError* error = owner->mEventBridge->post(data)) {
    error = ORV_ERROR(error, getFullName());
    error->log();
    CError::release(error);
  }
}

void CObject::releaseBridged() {
  if (mParent == nullptr)
    return;
  CAttrMap data;
  sendBridgedEvent(mParent, getFullName(), CString("release-child-bridged"), data);
}

int32_t CObject::getEventHostId() const noexcept {
  return mEventHost ? mEventHost->getId() : 0;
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

// ---------------------------------------------------------------- data sets

CError* CObject::loadXMLData(const CString& name, bool runLifecycle) {
  const uint64_t start = plat::CClock::nowNanos();
  CResourceReader reader;
  if (CError* error = reader.open(name))
    return ORV_ERROR(error, getFullName());
  if (CError* error = loadDataSet(reader, runLifecycle))
    return ORV_ERROR(error, getFullName());
  const uint64_t end = plat::CClock::nowNanos();
  CString line("loadXMLData \"");
  line += name;
  line += "\" init time: ";
  line += CAttrValue::formatReal(double(int64_t(end - start)) * 1e-9);
  line += " s @ ";
  line += CAttrValue::formatReal(CStartTime::secondsAt(end));
  line += " s";
  const CString& own = getFullName();
  if (!own.isEmpty()) {
    line += " // ";
    line += own;
  }
  log(line, true);
  return nullptr;
}

namespace {

// The bytes from the stream's position to its end.
[[nodiscard]] CError* remainingBytes(CPosInputStream& stream, int64_t& remaining) {
  int64_t position = 0;
  int64_t size = 0;
  if (CError* error = stream.getPosition(&position))
    return ORV_ERROR(error);
  if (CError* error = stream.getSize(&size))
    return ORV_ERROR(error);
  remaining = size - position;
  if (remaining < 0 || remaining > INT32_MAX) {
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CObject_loadDataSet_Size A data set of %1 bytes cannot be loaded.",
                     CString::fromInt64(remaining));
  }
  return nullptr;
}

} // namespace

CError* CObject::loadDataSet(CPosInputStream& stream, bool runLifecycle) {
  int64_t available = 0;
  if (CError* error = remainingBytes(stream, available))
    return ORV_ERROR(error, getFullName());
  CDataSetStringTable* table = nullptr;
  CByteArray buffer;
  CDataSetCursor cursor;
  bool borrowed = false;
  if (const uint8_t* memory = stream.getMemoryPtr()) {
    if (CError* error = CDataSetStringTable::createInPlace(memory, int32_t(available), table))
      return ORV_ERROR(error, getFullName());
    const int32_t nodes = 8 + table->blockSize();
    cursor = CDataSetCursor(memory + nodes, int32_t(available) - nodes);
    borrowed = true;
  } else {
    if (CError* error = readStringTable(table, stream))
      return ORV_ERROR(error, getFullName());
    int64_t rest = 0;
    CError* error = remainingBytes(stream, rest);
    if (error == nullptr) {
      buffer.setLength(int32_t(rest));
      if (rest > 0)
        error = stream.read(buffer.data(), int32_t(rest));
    }
    if (error != nullptr) {
      table->release();
      return ORV_ERROR(error, getFullName());
    }
    cursor = CDataSetCursor(buffer.data(), buffer.length());
  }
  // Nothing is created from a data set that does not hold together.
  CDataSetCursor check(cursor);
  CError* error = check.checkNode(table->count(), true, 0);
  if (error == nullptr)
    error = loadNode(this, cursor, table, borrowed, runLifecycle, true, false, false);
  table->release();
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::readStringTable(CDataSetStringTable*& table, CPosInputStream& stream) {
  table = nullptr;
  uint8_t head[8];
  if (CError* error = stream.read(head, 8))
    return ORV_ERROR(error);
  const uint32_t count = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
  const uint32_t blockSize =
      uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
  int64_t remaining = 0;
  if (CError* error = remainingBytes(stream, remaining))
    return ORV_ERROR(error);
  if (blockSize > remaining || count > blockSize / 4) {
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CObject_readStringTable_BadSize Data set string table of %1 strings and %2 bytes does "
                     "not fit the %3 bytes available.",
                     CString::fromInt64(count), CString::fromInt64(blockSize), CString::fromInt64(remaining));
  }
  CByteArray block;
  block.setLength(int32_t(blockSize));
  if (blockSize > 0) {
    if (CError* error = stream.read(block.data(), int32_t(blockSize)))
      return ORV_ERROR(error);
  }
  if (CError* error = CDataSetStringTable::createOwned(count, block, table))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CObject::loadNode(CObject* object, CDataSetCursor& cursor, CDataSetStringTable* table, bool borrowed,
                          bool runLifecycle, bool skipRootTag, bool skipAttributes, bool skipChildren) {
  return loadNodeAt(object, cursor, table, borrowed, runLifecycle, skipRootTag, skipAttributes, skipChildren, 0);
}

CError* CObject::loadNodeAt(CObject* object, CDataSetCursor& cursor, CDataSetStringTable* table, bool borrowed,
                            bool runLifecycle, bool skipRootTag, bool skipAttributes, bool skipChildren,
                            int32_t depth) {
  if (depth > CDataSetCursor::kMaxDepth)
    return ORV_ERROR(cursor.tooDeep(), object->getFullName());
  const int32_t stringCount = table->count();
  uint16_t first = 0;
  uint16_t second = 0;
  // Two string indices, checked.
  auto readPair = [&]() -> CError* {
    if (!cursor.readU16(first) || !cursor.readU16(second))
      return cursor.truncated();
    if (first >= stringCount)
      return cursor.badString(first, stringCount);
    if (second >= stringCount)
      return cursor.badString(second, stringCount);
    return nullptr;
  };

  if (skipRootTag) {
    uint32_t rootTag = 0;
    if (!cursor.readU32(rootTag))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
    if (rootTag >= uint32_t(stringCount))
      return ORV_ERROR(cursor.badString(rootTag, stringCount), object->getFullName());
  }
  uint8_t kind = 0;
  if (!cursor.readU8(kind))
    return ORV_ERROR(cursor.truncated(), object->getFullName());

  if (kind != 0) {
    uint16_t type = 0;
    uint32_t length = 0;
    if (!cursor.readU16(type) || !cursor.readU32(length) || length > uint32_t(cursor.remaining()))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
    if (type >= stringCount)
      return ORV_ERROR(cursor.badString(type, stringCount), object->getFullName());
    CTemplateData* record =
        orvNew<CTemplateData>(table, table->string(type), cursor.position(), int32_t(length), borrowed);
    orvDelete(object->mTemplateData);
    object->mTemplateData = record;
    cursor.skip(length);
    if (CError* error = object->postInit())
      return ORV_ERROR(error, object->getFullName());
    if (CError* error = object->initChilds())
      return ORV_ERROR(error, object->getFullName());
    object->mState = 4;
    return nullptr;
  }

  uint16_t count = 0;
  if (!cursor.readU16(count))
    return ORV_ERROR(cursor.truncated(), object->getFullName());
  if (skipAttributes) {
    if (!cursor.skip(4u * count))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
  } else {
    for (uint16_t i = 0; i < count; ++i) {
      if (CError* error = readPair())
        return ORV_ERROR(error, object->getFullName());
      // The class default applies to "" and "false".
      const CString& value = table->string(second);
      if (value.isEmpty() || value == "false")
        continue;
      if (CError* error = object->setAttrStringFromDataSet(table->string(first), value, false))
        return ORV_ERROR(error, object->getFullName());
    }
  }
  if (runLifecycle) {
    if (CError* error = object->init())
      return ORV_ERROR(error, object->getFullName());
    if (CError* error = object->postInit())
      return ORV_ERROR(error, object->getFullName());
  }
  if (!skipChildren) {
    if (!cursor.readU16(count))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
    for (uint16_t i = 0; i < count; ++i) {
      if (CError* error = readPair())
        return ORV_ERROR(error, object->getFullName());
      CObject* child = nullptr;
      if (CError* error = object->addChild(child, table->string(first), table->string(second), false))
        return ORV_ERROR(error, object->getFullName());
      if (CError* error = loadNodeAt(child, cursor, table, borrowed, true, false, false, false, depth + 1)) {
        error = ORV_ERROR(error, object->getFullName());
        child->destroy();
        return error;
      }
      if (child->mTemplateData != nullptr)
        object->addRuntimeTemplate(child, child->mTemplateData->type());
    }
  }
  if (runLifecycle) {
    if (CError* error = object->initChilds())
      return ORV_ERROR(error, object->getFullName());
    object->mState = 4;
  }
  return nullptr;
}

CError* CObject::instantiateTemplate(bool attributes) {
  const CTemplateData* data = mTemplateObject ? mTemplateObject->mTemplateData : nullptr;
  if (data == nullptr)
    return nullptr;
  CDataSetCursor cursor(data->data(), data->length());
  // A data node as the root would load into this object again.
  if (data->length() >= 5 && data->data()[4] != 0) {
    CDataSetCursor at(cursor);
    at.skip(4);
    return ORV_ERROR(at.badTemplate(), getFullName());
  }
  if (CError* error = loadNode(this, cursor, data->table(), data->isBorrowed(), false, true, !attributes, attributes))
    return ORV_ERROR(error, getFullName());
  return nullptr;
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
  if (CError* error = storeAttrValue(name, value, immediate, false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrString(const CString& name, const CString& text, bool immediate) {
  if (CError* error = storeAttrString(name, text, immediate, false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrValueFromDataSet(const CString& name, const CAttrValue& value, bool immediate) {
  if (CError* error = storeAttrValue(name, value, immediate, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrStringFromDataSet(const CString& name, const CString& text, bool immediate) {
  if (CError* error = storeAttrString(name, text, immediate, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::storeAttrValue(const CString& name, const CAttrValue& value, bool immediate, bool expand) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  if (expand && value.kind() == CAttrValue::kText) {
    CAttrValue copy(value);
    CString text;
    copy.getText(text);
    if (expandReferences(name, text)) {
      CAttrValue& entry = mAttributes.entry(name);
      entry.setFromString(text);
      return finishSet(name, entry, immediate);
    }
  }
  CAttrValue& entry = mAttributes.entry(name);
  entry = value;
  return finishSet(name, entry, immediate);
}

CError* CObject::storeAttrString(const CString& name, const CString& text, bool immediate, bool expand) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  if (expand) {
    CString expanded(text);
    if (expandReferences(name, expanded)) {
      CAttrValue& entry = mAttributes.entry(name);
      entry.setFromString(expanded);
      return finishSet(name, entry, immediate);
    }
  }
  CAttrValue& entry = mAttributes.entry(name);
  entry.setFromString(text);
  return finishSet(name, entry, immediate);
}

CError* CObject::finishSet(const CString& name, CAttrValue& entry, bool immediate) {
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

// ---------------------------------------------------------------- references

bool CObject::expandReferences(const CString& attrName, CString& text) {
  static const CString kOpen("{");
  static const CString kClose("}");
  const CString given(text);
  bool replaced = false;
  for (int32_t round = 0;; ++round) {
    const int32_t open = text.findLast(kOpen);
    if (open < 0 || open == text.length() - 1)
      return replaced;
    const int32_t close = text.find(kClose, open + 1);
    if (close < 0)
      return replaced;
    if (round == kMaxExpansionRounds || text.length() > kMaxExpandedLength) {
      // A value that feeds itself; keep the text as it was given.
      CError* error = ORV_ERROR(nullptr, getFullName(),
                                "@orvstr_CObject_expandReferences_TooManyRounds Expansion of attribute '%1' "
                                "stopped after %2 rounds.",
                                attrName, CString::fromInt(round));
      error->log();
      CError::release(error);
      text = given;
      return false;
    }
    const CString inside = text.mid(open + 1, close - open - 1);
    const int32_t question = inside.find(CString("?"));
    const CString namePart = question < 0 ? inside : inside.mid(0, question);
    const CString defaultText = question < 0 ? CString() : inside.mid(question + 1);
    CString value;
    if (!namePart.isEmpty() && namePart[0] == '@')
      value = lookupAttrRef(namePart.mid(1), attrName, defaultText, true);
    else if (!namePart.isEmpty() && namePart[0] == '*')
      value = lookupSchemeRef(attrName, namePart.mid(1));
    else
      value = lookupAttrRef(namePart, attrName, defaultText, false);
    text.replaceRange(open, close - open + 1, value);
    replaced = true;
  }
}

CString CObject::lookupAttrRef(const CString& refName, const CString& attrName, const CString& defaultText,
                               bool ownOnly) {
  const CString& wanted = refName.isEmpty() ? attrName : refName;
  CObject* object = this;
  CString name;
  if (!wanted.isEmpty() && wanted[0] == '/') {
    const int32_t blank = wanted.find(CString(" "));
    const CString path = blank < 0 ? wanted.mid(1) : wanted.mid(1, blank - 1);
    name = blank < 0 ? attrName : wanted.mid(blank + 1);
    object = findObject(path);
    if (object == nullptr)
      return defaultText;
  } else {
    name = wanted;
  }
  for (CObject* o = object; o != nullptr; o = ownOnly ? nullptr : o->mParent) {
    if (CAttrValue* value = o->mAttributes.findValue(name)) {
      const CString* text = value->textForm();
      return text ? *text : CString();
    }
  }
  return defaultText;
}

CObject* CObject::findSchemeObject(const CString& name) const {
  if (!name.isEmpty() && name[0] == '/')
    return findObject(name.mid(1));
  for (const CObject* o = this; o != nullptr; o = o->mParent) {
    if (CObject* child = o->findChild(name))
      return child;
  }
  return nullptr;
}

CString CObject::lookupSchemeRef(const CString& attrName, const CString& refText) {
  CStringArray parts;
  refText.split(parts, ' ', true, true);
  if (parts.count() < 2)
    return CString();
  CObject* scheme = findSchemeObject(*parts[0]);
  if (scheme == nullptr || scheme == this || scheme->mReadOnly)
    return CString();
  const CString& schemeAttr = *parts[1];
  scheme->schemeDependents[this][schemeAttr] = attrName;
  schemes[scheme] = 0;
  if (schemeAttr == "scheme")
    return CString();
  CAttrValue* value = scheme->mAttributes.findValue(schemeAttr);
  const CString* text = value ? value->textForm() : nullptr;
  return text ? *text : CString();
}

CError* CObject::processSchemeAttribute(const CString& text, bool immediate) {
  CStringArray parts;
  text.split(parts, ' ', true, true);
  if (parts.count() == 0)
    return nullptr;
  const CString& first = *parts[0];
  CObject* scheme = findSchemeObject(first);
  if (scheme == nullptr)
    return nullptr;
  if (scheme->mReadOnly) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_processSchemeAttribute_ReadOnlyScheme Attaching to read-only scheme '%1' is "
                     "an error.",
                     first);
  }
  if (scheme == this) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_processSchemeAttribute_CircularSchemeRef Circular scheme '%1' reference.",
                     first);
  }
  CMap<CString, CString>& names = scheme->schemeDependents[this];
  if (parts.count() == 1) {
    // A copy: a handler may add attributes to the scheme while we walk.
    const CAttrMap attributes(scheme->mAttributes);
    for (auto* n = attributes.first(); n != nullptr; n = attributes.next(n)) {
      if (CError* error = setAttrValue(n->key, n->value, immediate))
        return ORV_ERROR(error, getFullName());
    }
  } else {
    for (int32_t i = 1; i < parts.count(); ++i) {
      const CString& part = *parts[i];
      const int32_t eq = part.find(CString("="));
      const CString attr = eq < 0 ? part : part.mid(0, eq);
      const CString own = eq < 0 ? part : part.mid(eq + 1);
      names[attr] = own;
      if (attr == "scheme")
        continue;
      CAttrValue* value = scheme->mAttributes.findValue(attr);
      if (value == nullptr)
        continue;
      const CAttrValue copy(*value);
      if (CError* error = setAttrValue(own, copy, immediate))
        return ORV_ERROR(error, getFullName());
    }
  }
  schemes[scheme] = 0;
  return nullptr;
}

// ---------------------------------------------------------------- lookup

CObject* CObject::findChild(const CString& name) const {
  const int32_t hash = name.find(CString("#"));
  const CString base = hash < 0 ? name : name.mid(0, hash);
  const auto* outer = mChildNames.find(base);
  if (outer == nullptr || outer->value.isEmpty())
    return nullptr;
  if (hash < 0)
    return outer->value.first()->value;
  if (hash == name.length() - 1)
    return outer->value.last()->value;
  bool ok = false;
  const int32_t index = name.mid(hash + 1).toInt(0, &ok);
  if (!ok)
    return nullptr;
  const auto* inner = outer->value.find(index);
  return inner ? inner->value : nullptr;
}

namespace {

bool startsWithShared(const CString& path) {
  static const char kShared[] = "shared::";
  if (path.length() < 8)
    return false;
  for (int32_t i = 0; i < 8; ++i)
    if (path[i] != uint32_t(uint8_t(kShared[i])))
      return false;
  return true;
}

} // namespace

CObject* CObject::findObject(const CString& path) const {
  const int32_t length = path.length();
  if (length == 0)
    return nullptr;
  CObject* current;
  int32_t pos = 0;
  if (path[0] == '.' || path[0] == '^') {
    current = const_cast<CObject*>(this);
  } else if (startsWithShared(path)) {
    current = sSharedRoot;
    pos = 8;
  } else {
    current = mRoot;
    pos = path[0] == '/' ? 1 : 0;
  }
  if (current == nullptr)
    return nullptr;
  int32_t segment = pos;
  for (int32_t i = pos; i <= length; ++i) {
    const uint32_t c = i < length ? path[i] : '.';
    if (c == '^') {
      current = current->mParent;
      segment = i + 1;
      if (i == length - 1)
        return current;
      if (current == nullptr)
        return nullptr;
    } else if (c == '.') {
      if (i > segment) {
        current = current->findChild(path.mid(segment, i - segment));
        if (current == nullptr)
          return nullptr;
      }
      segment = i + 1;
    }
  }
  return current;
}

CString CObject::resolveFullName(const CString& path) const {
  const int32_t length = path.length();
  if (length == 0)
    return CString();
  const CObject* current;
  int32_t pos = 0;
  if (path[0] == '.' || path[0] == '^') {
    current = this;
  } else if (startsWithShared(path)) {
    current = sSharedRoot;
    pos = 8;
  } else {
    current = mRoot;
  }
  if (current == nullptr)
    return CString();
  int32_t segment = pos;
  for (int32_t i = pos; i <= length; ++i) {
    const uint32_t c = i < length ? path[i] : '.';
    if (c == '/') {
      current = current->mRoot;
      if (current == nullptr)
        return CString();
      segment = i + 1;
    } else if (c == '^') {
      if (current->mParent == nullptr)
        return CString();
      current = current->mParent;
      segment = i + 1;
      if (i == length - 1)
        return current->getFullName();
    } else if (c == '.') {
      if (i > segment) {
        const CObject* child = current->findChild(path.mid(segment, i - segment));
        if (child == nullptr) {
          CString result(current->getFullName());
          if (!result.isEmpty())
            result.appendChar('.');
          result.appendRange(path, segment, length - segment);
          return result;
        }
        current = child;
      }
      segment = i + 1;
    }
  }
  return current->getFullName();
}

void CObject::getFullNameOf(const CString& path, CString& out) const {
  const CObject* object = findObject(path);
  out = object ? object->getFullName() : CString();
}

bool CObject::isUnder(const CString& name) const noexcept {
  if (name.isEmpty())
    return true;
  const CString& full = getFullName();
  const int32_t n = name.length();
  if (full.length() <= n || full[n] != '.')
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (full[i] != name[i])
      return false;
  return true;
}

bool CObject::isWithin(const CString& name) const noexcept {
  return name.isEmpty() || name == getFullName() || isUnder(name);
}

CError* CObject::makeLookupError(LookupError which, const CString& attrName, const CString& path) const {
  const CString& own = getFullName();
  switch (which) {
  case kAttrEmpty:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectByAttr_AttrEmpty Object name attribute '%1' cannot be empty at %2.",
                     attrName, own);
  case kAttrFindError:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectByAttr_FindError Name attribute '%1' refers to a non-existent "
                     "object '%2' ('%3') at %4.",
                     attrName, path, resolveFullName(path), own);
  case kAttrCastError:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectByAttr_CastError Name attribute '%1' refers to object '%2' ('%3') "
                     "of incompatible type at %4.",
                     attrName, path, resolveFullName(path), own);
  case kCheckedFindError:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectChecked_FindError Unable to find object '%1' ('%2') at %3.", path,
                     resolveFullName(path), own);
  case kCheckedCastError:
    break;
  }
  return ORV_ERROR(nullptr, own,
                   "@orvstr_CObject_findObjectChecked_CastError Incompatible type of object '%1' ('%2') at %3.", path,
                   resolveFullName(path), own);
}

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

// ---------------------------------------------------------------- typed attributes

bool CObject::getAttrBool(const char* name) const noexcept {
  bool out = false;
  if (CAttrValue* value = mAttributes.findValue(name))
    value->getBool(out);
  return out;
}

int32_t CObject::getAttrInt(const char* name) const noexcept {
  int32_t out = 0;
  if (CAttrValue* value = mAttributes.findValue(name))
    value->getInt(out);
  return out;
}

double CObject::getAttrDouble(const char* name) const noexcept {
  double out = 0.0;
  if (CAttrValue* value = mAttributes.findValue(name))
    value->getReal(out);
  return out;
}

const CString& CObject::getAttrString(const char* name) const noexcept {
  CAttrValue* value = mAttributes.findValue(name);
  const CString* text = value ? value->textForm() : nullptr;
  return text ? *text : emptyString;
}

const CString& CObject::getAttrString(const CString& name) const noexcept {
  CAttrValue* value = mAttributes.findValue(name);
  const CString* text = value ? value->textForm() : nullptr;
  return text ? *text : emptyString;
}

template <class Store>
CError* CObject::setTyped(const CString& name, bool immediate, Store store) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  CAttrValue& entry = mAttributes.entry(name);
  store(entry);
  return finishSet(name, entry, immediate);
}

CError* CObject::setAttrInt(const CString& name, int32_t value, bool immediate) {
  if (CError* error = setTyped(name, immediate, [value](CAttrValue& v) { v.setInt(value); }))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrDouble(const CString& name, double value, bool immediate) {
  if (CError* error = setTyped(name, immediate, [value](CAttrValue& v) { v.setReal(value); }))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrPtr(const CString& name, void* value, bool immediate) {
  if (CError* error = setTyped(name, immediate, [value](CAttrValue& v) { v.setPointer(value); }))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
