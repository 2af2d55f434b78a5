#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "Core/CArray.h"
#include "Core/CAttrHandlerMap.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CCheckedObject.h"
#include "Core/CEventMap.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

class CClassInfo;
class CError;
class CObjectEventBridge;
class CObjectEventHost;
class CTemplateData;
struct CreatorTable;

// The node of every object tree. An object has a tag, a name unique among its
// siblings, a dotted full name (attribute "full-name"), attributes, children
// it owns and the class tables of its tag. Derived classes add behaviour
// through the virtual operations, which the loader calls in a fixed order.
// A tree belongs to one thread; objects carry no lock.
//
// States: 0 constructed, 1 after init, 2 after postInit, 3 after initChilds,
// 4 fully loaded (set by the loader).
class CObject : public CCheckedObject {
public:
  using CreateFunction = CObject* (*)();

  CObject() noexcept;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // Frees what the object owns. Children are not touched: destroy() removes them.
  virtual ~CObject();
  // Applies the init attribute list (handlers queued); state 1.
  virtual CError* init();
  // Runs the pending attribute handlers; state 2.
  virtual CError* postInit();
  // State 3; the object becomes read-only when no shared root exists.
  virtual CError* initChilds();
  virtual CError* onChildAdded(CObject* child);
  // Unlinks a child: children array, child-name map, run-time templates.
  virtual void removeChild(CObject* child);
  // Drops listenings and scheme links in both directions.
  virtual void deinit();
  // The parent's removeChild(this).
  virtual void detach();
  // Sets a copy of value with its handler run at once.
  virtual CError* setAttr(CObject* source, const CString& name, const CAttrValue& value);
  // Destroys the direct child whose full name is the data's "sender".
  virtual CError* onReleaseChildBridged(CAttrMap& data);

  // Objects live in the pool.
  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  // --- creation and class records
  static CObject* create();
  // The base registration: the event "release-child-bridged".
  static void registerEvents(CClassInfo* info);
  // Registers every row up to the one whose create is null; stops at the
  // first failing row.
  static CError* registerCreators(const CreatorTable* table);
  static CClassInfo* newClassInfo();
  // Fails when the tag is already registered.
  static CError* registerCreator(const CString& tag, CreateFunction create, CClassInfo* info);
  // Points the object at a class record's attribute and event tables.
  void setClassTables(CClassInfo* info) noexcept;

  // --- tree
  // Makes this object a root: no parent, its own root, the default class record.
  void initRoot(CObjectEventHost* host);
  // Creates a child by tag, links it, names it and tells onChildAdded. On
  // success child holds the new object (attributes not set, init not run).
  CError* addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplates);
  // deinit, destroy the children last first, detach, delete.
  void destroy();
  void setEventHost(CObjectEventHost* host);
  // Removes a child's entry from the child-name map.
  void unlinkChildName(CObject* child);

  // The shared root, the object that exists while the shared data is built
  // and used; null before that.
  static CObject* getSharedRoot() noexcept { return sSharedRoot; }
  static void setSharedRoot(CObject* root) noexcept { sSharedRoot = root; }

  // --- attributes
  // Sets every entry in name order with handlers queued; then optionally runs
  // the pending handlers. A read-only object ignores the call.
  CError* applyAttributes(const CAttrMap& attributes, bool runPending);
  // Nothing happens on a read-only object or with an empty name.
  CError* setAttrValue(const CString& name, const CAttrValue& value, bool immediate);
  // The text classified into its kind (CAttrValue::setFromString).
  CError* setAttrString(const CString& name, const CString& text, bool immediate);
  // Resolves the entry's handler once, then runs it (immediate) or queues it.
  CError* callAttrHandler(const CString& name, CAttrValue& value, bool immediate);
  // Runs the queued handlers, most recently queued first; stops at an error.
  CError* runPendingAttrHandlers();
  // Passes a change on to the objects that follow this object's attributes.
  CError* notifySchemeDependents(const CString& name, const CAttrValue& value);

  // "full-name" as text, or the empty text.
  const CString& getFullName() const noexcept;
  // The full name after its last '.'.
  CString getShortName() const;

  // --- accessors
  CObject* getParent() const noexcept { return mParent; }
  CObject* getRoot() const noexcept { return mRoot; }
  const CString& getTag() const noexcept { return mTag; }
  int32_t getState() const noexcept { return mState; }
  void setState(int32_t state) noexcept { mState = state; }
  bool isReadOnly() const noexcept { return mReadOnly; }
  int32_t getChildCount() const noexcept { return mChildren.count(); }
  CObject* getChild(int32_t index) const noexcept { return mChildren[index]; }
  CAttrMap& getAttributes() noexcept { return mAttributes; }
  const CAttrMap& getAttributes() const noexcept { return mAttributes; }
  const CAttrHandlerMap* getAttrHandlers() const noexcept { return mAttrHandlers; }
  const CEventMap* getEventTable() const noexcept { return mEvents; }
  CObjectEventHost* getEventHost() const noexcept { return mEventHost; }
  int32_t getListenerId() const noexcept { return listenerId; }
  CObject* getTemplateObject() const noexcept { return mTemplateObject; }
  CObjectEventBridge* getEventBridge() const noexcept { return mEventBridge; }
  bool usesParentBridge() const noexcept { return useParentBridge; }
  // The init attribute list applied by init (not owned; null for none).
  void setInitAttributes(CAttrMap* attributes) noexcept { mInitAttributes = attributes; }

protected:
  // Name parts: the text before the first '#' and the decimal index after it
  // (0 without '#' or when the suffix is not a whole number).
  static void splitChildName(const CString& name, CString& base, int32_t& index);

  // Listener ids and host ownership come from the tree's event host.
  static int32_t drawListenerId(CObjectEventHost* host) noexcept;
  static void deleteEventHost(CObjectEventHost* host) noexcept;
  void unlistenAll();

  CAttrHandlerMap* mAttrHandlers;
  CAttrMap mAttributes;
  CAttrValue* pendingAttrHandlers;
  CArray<CObject*, 8> mChildren;
  CObjectEventBridge* mEventBridge;
  CEventMap* mEvents;
  int32_t mState;
  bool mReadOnly;
  CTemplateData* mTemplateData;
  CAttrMap* mInitAttributes;
  CObject* mTemplateObject;
  // base name -> index -> child
  CMap<CString, CMap<int32_t, CObject*>> mChildNames;
  // sender full name -> event name -> handler copied from the own class table
  CMap<CString, CMap<CString, CEventMap::CEntry>> listenings;
  CObjectEventHost* mEventHost;
  CObject* mParent;
  CObject* mRoot;
  int32_t listenerId;
  CString mTag;
  // run-time template name -> child loaded from a data node
  CMap<CString, CObject*> mTemplates;
  pthread_t ownerThread;
  bool useParentBridge;
  // dependent -> (attribute here -> attribute on the dependent); empty: same names
  CMap<CObject*, CMap<CString, CString>> schemeDependents;
  // scheme objects followed; a set (values 0)
  CMap<CObject*, int32_t> schemes;

private:
  CObject* linkNewChild(const CString& tag, const CString& name);
  static CError* handleReleaseChildBridged(CObject* object, CAttrMap& data);

  static constinit CObject* sSharedRoot;
};

} // namespace orv
