#include "Core/CTargetBase.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"

namespace orv {

namespace {

// Log lines are cut as a 1024-byte buffer would cut them.
constexpr int32_t kMaxLineLength = 1023;

void logLine(CString line) {
  if (line.length() > kMaxLineLength)
    line = line.mid(0, kMaxLineLength);
  log(line, true);
}

} // namespace

CTargetBase::CTargetBase() noexcept
    : isRequired(false),
      cachedTarget(nullptr),
      eventOwner(nullptr),
      cachedSerial(0),
      wantsViewAreaUpdates(false),
      owner(nullptr),
      notifying(false) {}

CTargetBase::CTargetBase(const CTargetBase& other)
    : CCheckedObject(other),
      isRequired(other.isRequired),
      cachedTarget(other.cachedTarget),
      attrName(other.attrName),
      changeEvent(other.changeEvent),
      eventOwner(other.eventOwner),
      cachedSerial(other.cachedSerial),
      listenMap(other.listenMap),
      wantsViewAreaUpdates(other.wantsViewAreaUpdates),
      defaultPath(other.defaultPath),
      owner(other.owner),
      notifying(false) {}

CTargetBase::~CTargetBase() {
  reset();
}

CString CTargetBase::getPath() const {
  if (owner != nullptr && !attrName.isEmpty())
    return owner->getAttrString(attrName);
  return defaultPath;
}

void CTargetBase::init(CObject* newOwner, const CString& newDefaultPath, const CString& newChangeEvent,
                       CObject* newEventOwner, const CString& newAttrName) {
  // The texts may be this reference's own.
  const CString givenDefault(newDefaultPath);
  const CString givenEvent(newChangeEvent);
  const CString givenAttr(newAttrName);

  // Cancelled by the owner that made them, under the names they were made under.
  unsubscribeAll();

  attrName = givenAttr;
  changeEvent = givenEvent;
  eventOwner = newEventOwner ? newEventOwner : newOwner;
  isRequired = false;
  cachedTarget = nullptr;
  cachedSerial = 0;
  defaultPath = givenDefault;
  owner = newOwner;

  const CString path = getPath();
  targetFullName = owner != nullptr ? owner->resolveFullName(path) : CString();
  if (owner != nullptr && !path.isEmpty()) {
    for (auto* n = listenMap.first(); n != nullptr; n = listenMap.next(n))
      subscribe(n->key, n->value);
  }
  lastPath = path;
  notifyChange();
}

void CTargetBase::listenEvent(const CString& event, const CString& handler) {
  const CString givenEvent(event);
  const CString givenHandler(handler);
  auto* entry = listenMap.find(givenEvent);
  const bool sameHandler = entry != nullptr && entry->value == givenHandler;
  listenMap[givenEvent] = givenHandler;

  const CString path = getPath();
  if (owner != nullptr && !path.isEmpty()) {
    targetFullName = owner->resolveFullName(path);
    auto* made = listenedAs.find(givenEvent);
    if (made == nullptr || !sameHandler || made->value != targetFullName) {
      if (made != nullptr) {
        owner->unlistenObject(made->value, givenEvent);
        listenedAs.erase(made);
      }
      subscribe(givenEvent, givenHandler);
    }
  }
  if (givenEvent == "view-area-update")
    wantsViewAreaUpdates = true;
}

void CTargetBase::subscribe(const CString& event, const CString& handler) {
  // The owner hears it already from there: the subscription is not ours.
  if (owner->isListening(targetFullName, event))
    return;
  owner->listenObject(targetFullName, event, handler);
  // An unknown handler is logged by listenObject and subscribes nothing.
  if (owner->isListening(targetFullName, event))
    listenedAs[event] = targetFullName;
}

void CTargetBase::unsubscribeAll() {
  if (owner != nullptr) {
    for (auto* n = listenedAs.first(); n != nullptr; n = listenedAs.next(n))
      owner->unlistenObject(n->value, n->key);
  }
  listenedAs.clear();
}

void CTargetBase::notifyChange() {
  if (notifying)
    return;
  notifying = true;
  if (!changeEvent.isEmpty() && eventOwner != nullptr)
    logAndRelease(eventOwner->runEvent(changeEvent));
  if (wantsViewAreaUpdates && cachedTarget != nullptr) {
    // The change event may have destroyed the target: ask only an object
    // the path still finds.
    CObject* live = lookUp();
    if (live == cachedTarget && live->getSerial() == cachedSerial)
      logAndRelease(live->runEvent(CString("request-view-area-updates")));
  }
  notifying = false;
}

void CTargetBase::reset() {
  unsubscribeAll();
  targetFullName = CString();
  attrName = CString();
  changeEvent = CString();
  eventOwner = nullptr;
  isRequired = false;
  cachedTarget = nullptr;
  cachedSerial = 0;
  listenMap.clear();
  wantsViewAreaUpdates = false;
  defaultPath = CString();
  lastPath = CString();
  owner = nullptr;
}

CObject* CTargetBase::lookUp() const {
  if (owner == nullptr)
    return nullptr;
  const CString path = getPath();
  return path.isEmpty() ? nullptr : owner->findObject(path);
}

CObject* CTargetBase::resolve(ClassTest test) {
  if (owner == nullptr) {
    if (isRequired)
      logNotFound(defaultPath);
    return nullptr;
  }
  const CString path = getPath();
  CObject* found = path.isEmpty() ? nullptr : owner->findObject(path);
  if (found != nullptr && test != nullptr && !test(found))
    found = nullptr;
  const uint64_t serial = found ? found->getSerial() : 0;
  if (found != cachedTarget || serial != cachedSerial) {
    // Stored first: a handler that reads the target sees the new one.
    cachedTarget = found;
    cachedSerial = serial;
    notifyChange();
  }
  if (isRequired && cachedTarget == nullptr)
    logNotFound(path);
  return cachedTarget;
}

void CTargetBase::logNotFound(const CString& path) const {
  CString line("Target object not found: ");
  line += path;
  line += " (attr: ";
  line += attrName;
  line += ")";
  logLine(line);
  if (owner != nullptr)
    logLine(CString("Owner: ", owner->getFullName()));
}

void CTargetBase::logNullUsage() const {
  logLine(CString("NULL pointer usage detected!"));
  if (owner != nullptr)
    logLine(CString("Owner: ", owner->getFullName()));
  logLine(CString("ObjectName: ", getPath()));
}

} // namespace orv
