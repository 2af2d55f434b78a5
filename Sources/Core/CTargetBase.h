#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

class CObject;

// What CTarget<T> does apart from the class test: the path, the change
// announcements and the owner's subscriptions to the target's events.
//
// The target is looked up on every access. The object found last (address
// and serial) is kept only to notice that another object is found now; a
// change runs changeEvent on the event owner. The owner listens to the
// target's events by the target's full name, so listening holds while the
// target is missing or re-created, and moves to the new name at every init.
// Each subscription is remembered with the sender name it was made under and
// cancelled under that name.
//
// Not thread-safe: used on the thread of its owner's tree.
class CTargetBase : public CCheckedObject {
public:
  CTargetBase() noexcept;
  // Copies the binding and the event map but makes no subscription: the
  // copy cancels nothing when destroyed, and its first init cancels nothing.
  CTargetBase(const CTargetBase& other);
  CTargetBase& operator=(const CTargetBase&) = delete;
  // reset()
  virtual ~CTargetBase();

  // Owned copies live in the pool.
  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  // Binds or rebinds. The path is the owner's attribute attrName when that
  // is given, else defaultPath. Cancels the subscriptions made so far, makes
  // them again under the full name the path denotes now (when the path is
  // not empty), clears isRequired and the found object and runs the change
  // announcement. Does not look the target up. eventOwner null: the owner.
  void init(CObject* owner, const CString& defaultPath, const CString& changeEvent, CObject* eventOwner,
            const CString& attrName);

  // The owner's attribute attrName as text (a missing attribute or one
  // without a text form gives the empty path, never the default path), or
  // defaultPath when there is no owner or no attribute name.
  CString getPath() const;

  // Lets the owner's handler event hear the target's event, now when the
  // path is not empty and after every init. "view-area-update" also asks
  // each newly found target for those updates.
  void listenEvent(const CString& event, const CString& handler);

  // Runs changeEvent on the event owner and, when asked for, requests view
  // area updates from the found target. Errors are logged and dropped. A
  // change found while an announcement runs (a handler reading the target)
  // is taken over silently by the announcement in progress.
  void notifyChange();

  // Cancels the subscriptions and unbinds.
  void reset();

  CObject* getOwner() const noexcept { return owner; }
  CObject* getEventOwner() const noexcept { return eventOwner; }
  const CString& getAttrName() const noexcept { return attrName; }
  const CString& getDefaultPath() const noexcept { return defaultPath; }
  const CString& getChangeEvent() const noexcept { return changeEvent; }
  // The full name the path denoted at the last init or listenEvent.
  const CString& getTargetFullName() const noexcept { return targetFullName; }
  const CString& getLastPath() const noexcept { return lastPath; }
  const CMap<CString, CString>& getListenMap() const noexcept { return listenMap; }
  bool getWantsViewAreaUpdates() const noexcept { return wantsViewAreaUpdates; }

  // Set by the owner right after init when the target must exist: every
  // failed resolution is then logged.
  bool isRequired;

protected:
  using ClassTest = bool (*)(CObject* object);

  // The lookup of get(): the object the path finds, when it passes test
  // (null test: any object); announces a change; logs a failure when
  // required. Returns the object found now, or null.
  CObject* resolve(ClassTest test);
  // The log lines of an arrow access that found nothing.
  void logNullUsage() const;

  CObject* cachedTarget;

private:
  CObject* lookUp() const;
  void logNotFound(const CString& path) const;
  // Subscribes event under targetFullName unless the owner already hears it
  // from there through a subscription of its own.
  void subscribe(const CString& event, const CString& handler);
  void unsubscribeAll();

  CString attrName;
  CString changeEvent;
  CObject* eventOwner;
  CString targetFullName;
  // serial of cachedTarget: a new object at the old address is a change
  uint64_t cachedSerial;
  // target event -> owner's handler event
  CMap<CString, CString> listenMap;
  bool wantsViewAreaUpdates;
  CString defaultPath;
  CString lastPath;
  CObject* owner;
  // subscriptions made: target event -> sender name it was made under
  CMap<CString, CString> listenedAs;
  bool notifying;
};

} // namespace orv
