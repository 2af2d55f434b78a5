#pragma once

#include <pthread.h>

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <type_traits>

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
class CDataSetCursor;
class CDataSetStringTable;
class CError;
class CPosInputStream;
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
//
// The source is split by concern: CObject.cpp (lifecycle, class records),
// CObjectTree.cpp (children, names, run-time templates), CObjectLoad.cpp
// (data sets), CObjectAttributes.cpp (setting, handlers, typed access),
// CObjectReferences.cpp (brace references, schemes), CObjectLookup.cpp
// (paths) and CObjectEvents.cpp (events, listeners, bridges).
class CObject : public CCheckedObject {
public:
  using CreateFunction = CObject* (*)();

  CObject() noexcept;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // Frees what the object owns. Children are not touched: destroy() removes them.
  virtual ~CObject();
  // Applies the template's own attributes (for an object made from a
  // run-time template), then the init attribute list, handlers queued; state 1.
  [[nodiscard]] virtual CError* init();
  // Runs the pending attribute handlers; state 2; then creates the
  // template's children.
  [[nodiscard]] virtual CError* postInit();
  // State 3; the object becomes read-only when no shared root exists.
  [[nodiscard]] virtual CError* initChilds();
  [[nodiscard]] virtual CError* onChildAdded(CObject* child);
  // Unlinks a child: children array, child-name map, run-time templates.
  virtual void removeChild(CObject* child);
  // Drops listenings and scheme links in both directions.
  virtual void deinit();
  // The parent's removeChild(this).
  virtual void detach();
  // Sets a copy of value with its handler run at once.
  [[nodiscard]] virtual CError* setAttr(CObject* source, const CString& name, const CAttrValue& value);
  // Destroys the direct child whose full name is the data's "sender".
  [[nodiscard]] virtual CError* onReleaseChildBridged(CAttrMap& data);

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
  [[nodiscard]] static CError* registerCreators(const CreatorTable* table);
  static CClassInfo* newClassInfo();
  // Fails when the tag is already registered.
  [[nodiscard]] static CError* registerCreator(const CString& tag, CreateFunction create, CClassInfo* info);
  // Points the object at a class record's attribute and event tables.
  void setClassTables(CClassInfo* info) noexcept;

  // --- tree
  // Makes this object a root: no parent, its own root, the default class record.
  void initRoot(CObjectEventHost* host);
  // Creates a child by tag, links it, names it and tells onChildAdded. On
  // success child holds the new object (attributes not set, init not run).
  [[nodiscard]] CError* addChild(CObject*& child, const CString& tag, const CString& name, bool useTemplates);
  // deinit, destroy the children last first, detach, delete.
  void destroy();
  void setEventHost(CObjectEventHost* host);
  // Removes a child's entry from the child-name map.
  void unlinkChildName(CObject* child);

  // The shared root, the object that exists while the shared data is built
  // and used; null before that.
  static CObject* getSharedRoot() noexcept { return sSharedRoot; }
  static void setSharedRoot(CObject* root) noexcept { sSharedRoot = root; }

  // --- data sets
  // Loads the named compiled data set (the embedded resource, else the file)
  // into this object: its attributes, then its children by tag, each through
  // its whole lifecycle. runLifecycle also runs this object's init, postInit
  // and initChilds and sets state 4. The whole data set is checked before
  // anything is created. Logs the time it took.
  [[nodiscard]] CError* loadXMLData(const CString& name, bool runLifecycle);
  // The same from the stream's position to its end. Bytes the stream holds
  // in memory (getMemoryPtr) are used in place and must outlive every
  // template made from them.
  [[nodiscard]] CError* loadDataSet(CPosInputStream& stream, bool runLifecycle);
  // Reads u32 N, u32 S and the S-byte block into a new table (one reference).
  [[nodiscard]] static CError* readStringTable(CDataSetStringTable*& table, CPosInputStream& stream);
  // How loadNode applies a node.
  struct CLoadOptions {
    // The cursor's bytes outlive the templates made from them.
    bool borrowed = false;
    // init and postInit before the children, initChilds and state 4 after.
    bool runLifecycle = false;
    // The node starts with the u32 root tag of a data set or template.
    bool skipRootTag = false;
    bool skipAttributes = false;
    bool skipChildren = false;
  };
  // Applies one node to an existing object and moves the cursor past it.
  // An element sets its attributes ("" and "false" values are skipped),
  // runs the lifecycle as options say, and loads its children, each with
  // its whole lifecycle (a failed child is destroyed). A data node becomes
  // the object's template record and runs postInit and initChilds.
  [[nodiscard]] static CError* loadNode(CObject* object, CDataSetCursor& cursor, CDataSetStringTable* table,
                                        const CLoadOptions& options);
  // The template record of an object loaded from a data node, else null.
  CTemplateData* getTemplateData() const noexcept { return mTemplateData; }

  // --- attributes
  // Sets every entry in name order with handlers queued; then optionally runs
  // the pending handlers. A read-only object ignores the call.
  [[nodiscard]] CError* applyAttributes(const CAttrMap& attributes, bool runPending);
  // Nothing happens on a read-only object or with an empty name. These store
  // texts as they are: use them for texts from outside (typed, read from
  // files, preset names) and for values made by code.
  [[nodiscard]] CError* setAttrValue(const CString& name, const CAttrValue& value, bool immediate);
  // The text classified into its kind (CAttrValue::setFromString).
  [[nodiscard]] CError* setAttrString(const CString& name, const CString& text, bool immediate);
  // The same for texts taken from a data set: "{...}" references are
  // expanded first. A text whose expansion replaced something is classified
  // again (a reference to "12" stores an int).
  [[nodiscard]] CError* setAttrValueFromDataSet(const CString& name, const CAttrValue& value, bool immediate);
  [[nodiscard]] CError* setAttrStringFromDataSet(const CString& name, const CString& text, bool immediate);
  // Resolves the entry's handler once, then runs it (immediate) or queues it.
  [[nodiscard]] CError* callAttrHandler(const CString& name, CAttrValue& value, bool immediate);
  // Runs the queued handlers, most recently queued first; stops at an error.
  [[nodiscard]] CError* runPendingAttrHandlers();
  // Passes a change on to the objects that follow this object's attributes.
  [[nodiscard]] CError* notifySchemeDependents(const CString& name, const CAttrValue& value);

  // --- brace references
  // Expands the references of text in place, right to left, inner first,
  // until none is left or kMaxExpansionRounds is reached (then text is left
  // as given and the error is logged). attrName is the attribute being set.
  // Returns whether anything was replaced.
  bool expandReferences(const CString& attrName, CString& text);
  static constexpr int32_t kMaxExpansionRounds = 1000;
  static constexpr int32_t kMaxExpandedLength = 1 << 20;
  // The text of a plain, "@" (ownOnly) or "/path attr" reference; the
  // default when nothing is found.
  CString lookupAttrRef(const CString& refName, const CString& attrName, const CString& defaultText,
                        bool ownOnly);
  // "*scheme attr": the scheme's attribute, registering this object as its
  // dependent for attrName.
  CString lookupSchemeRef(const CString& attrName, const CString& refText);
  // Attaches to the scheme named by the first word of text and copies its
  // attributes (all, or the listed "attr" / "attr=own" ones).
  [[nodiscard]] CError* processSchemeAttribute(const CString& text, bool immediate);
  bool isSchemeDependent(const CObject* dependent) const noexcept {
    return schemeDependents.find(const_cast<CObject*>(dependent)) != nullptr;
  }
  bool followsScheme(const CObject* scheme) const noexcept {
    return schemes.find(const_cast<CObject*>(scheme)) != nullptr;
  }

  // --- lookup
  // The direct child so named: "knob" the smallest index, "knob#2" index 2,
  // "knob#" the largest index.
  CObject* findChild(const CString& name) const;
  // The object a path denotes, or null. "." and "^" start here, "shared::"
  // at the shared root, anything else (with or without "/") at the root.
  CObject* findObject(const CString& path) const;
  // The full name a path denotes, whether or not the object exists: the
  // deepest object found plus the rest of the path (no leading "." under a
  // root). "/" anywhere restarts at the root.
  CString resolveFullName(const CString& path) const;
  // The full name of the object the path finds; empty when none.
  void getFullNameOf(const CString& path, CString& out) const;
  // True when name is empty or this full name begins with name and ".".
  bool isUnder(const CString& name) const noexcept;
  // isUnder, or the full name itself.
  bool isWithin(const CString& name) const noexcept;

  // findObject with an error when the object is missing or not a T. out is
  // left unchanged on a missing object and null on a wrong class.
  template <class T>
  [[nodiscard]] CError* findObjectChecked(T*& out, const CString& path) const {
    CObject* object = findObject(path);
    if (object == nullptr)
      return makeLookupError(kCheckedFindError, emptyString, path);
    if constexpr (std::is_same_v<T, CObject>) {
      out = object;
    } else {
      out = dynamic_cast<T*>(object);
      if (out == nullptr)
        return makeLookupError(kCheckedCastError, emptyString, path);
    }
    return nullptr;
  }
  // The object named by the attribute attrName. An empty attribute gives
  // out = null, and an error only when required.
  template <class T>
  [[nodiscard]] CError* findObjectByAttr(T*& out, const CString& attrName, bool required) const {
    const CString path(getAttrString(attrName));
    if (path.isEmpty()) {
      out = nullptr;
      return required ? makeLookupError(kAttrEmpty, attrName, path) : nullptr;
    }
    CObject* object = findObject(path);
    if (object == nullptr)
      return makeLookupError(kAttrFindError, attrName, path);
    if constexpr (std::is_same_v<T, CObject>) {
      out = object;
    } else {
      out = dynamic_cast<T*>(object);
      if (out == nullptr)
        return makeLookupError(kAttrCastError, attrName, path);
    }
    return nullptr;
  }

  // Creates a child (from the run-time template named tag when there is one)
  // and runs its init, postInit and initChilds. initAttrs is applied by its
  // init; attrs, when given, is set first with handlers queued. A child whose
  // initialisation failed stays in the tree and in out.
  [[nodiscard]] CError* createChild(CObject*& out, const CString& tag, const CString& name, bool requireTemplate,
                                    CAttrMap* initAttrs, const CAttrMap* attrs);
  // The run-time template of that name here, in an ancestor or in the shared
  // root; null when none.
  CObject* findRuntimeTemplate(const CString& name) const;
  bool isTemplateDefined(const CString& name) const { return findRuntimeTemplate(name) != nullptr; }
  // Enters a child as a run-time template under its short name; objects made
  // from it are created for type.
  void addRuntimeTemplate(CObject* child, const CString& type);

  // --- typed attributes: missing or unconvertible values read as false, 0,
  // 0.0 or the empty text; the text stays valid until the attribute changes.
  bool getAttrBool(const char* name) const noexcept;
  int32_t getAttrInt(const char* name) const noexcept;
  double getAttrDouble(const char* name) const noexcept;
  const CString& getAttrString(const char* name) const noexcept;
  const CString& getAttrString(const CString& name) const noexcept;
  // Store the kind as it is (nothing is expanded); handler and dependents as
  // for setAttrValue.
  [[nodiscard]] CError* setAttrInt(const CString& name, int32_t value, bool immediate);
  [[nodiscard]] CError* setAttrDouble(const CString& name, double value, bool immediate);
  [[nodiscard]] CError* setAttrPtr(const CString& name, void* value, bool immediate);

  // "full-name" as text, or the empty text.
  const CString& getFullName() const noexcept;
  // The full name after its last '.'.
  CString getShortName() const;

  // --- events
  // Runs this object's own class handler of that name; a data handler of a
  // call without data gets an empty map.
  [[nodiscard]] CError* runEvent(const CString& name, CAttrMap& data);
  [[nodiscard]] CError* runEvent(const CString& name);
  // Sends under this object's full name to the listeners of the tree's event
  // host. forceBridge posts every delivery, also on the owner's own thread.
  [[nodiscard]] CError* sendEvent(const CString& name, bool forceBridge);
  [[nodiscard]] CError* sendEventWithData(const CString& name, CAttrMap& data, bool forceBridge);
  // Subscribes handlerName of this object's class to the sender's event; the
  // first subscription to a sender and event stays.
  void listenObject(const CString& sender, const CString& event, const CString& handlerName);
  void unlistenObject(const CString& sender, const CString& event);
  void unlistenAll();
  bool isListening(const CString& sender, const CString& event) const;
  // The nearest object at or above this one that owns an event bridge.
  CObject* findEventBridge() const noexcept;
  // Posts one delivery to the listener through its bridge; errors are logged.
  void sendBridgedEvent(CObject* listener, const CString& sender, const CString& handlerName, CAttrMap& data);
  // Asks the parent, through its bridge, to destroy this object on the
  // bridge's thread.
  void releaseBridged();
  int32_t getEventHostId() const noexcept;
  pthread_t getOwnerThread() const noexcept { return ownerThread; }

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
  // For a run-time template: the tag its objects are created for.
  CString mTemplateType;
  pthread_t ownerThread;
  bool useParentBridge;
  // dependent -> (attribute here -> attribute on the dependent); empty: same names
  CMap<CObject*, CMap<CString, CString>> schemeDependents;
  // scheme objects followed; a set (values 0)
  CMap<CObject*, int32_t> schemes;

private:
  // The attribute that holds the dotted full name.
  static constexpr char kFullNameAttribute[] = "full-name";
  enum LookupError { kAttrEmpty, kAttrFindError, kAttrCastError, kCheckedFindError, kCheckedCastError };
  [[nodiscard]] CError* makeLookupError(LookupError which, const CString& attrName, const CString& path) const;
  template <class Store>
  [[nodiscard]] CError* setTyped(const CString& name, bool immediate, Store store);
  [[nodiscard]] CError* storeAttrValue(const CString& name, const CAttrValue& value, bool immediate, bool expand);
  [[nodiscard]] CError* storeAttrString(const CString& name, const CString& text, bool immediate, bool expand);
  // The handler, then the dependents. It adds no location line: the setter
  // that called it adds the one line of the set operation.
  [[nodiscard]] CError* finishSet(const CString& name, CAttrValue& entry, bool immediate);
  // A scheme object by name: "/path", or a child name searched here and then
  // in each ancestor.
  CObject* findSchemeObject(const CString& name) const;
  CObject* linkNewChild(const CString& tag, const CString& name, bool useTemplates);
  [[nodiscard]] static CError* loadNodeAt(CObject* object, CDataSetCursor& cursor, CDataSetStringTable* table,
                                          const CLoadOptions& options, int32_t depth);
  // Loads the attributes or the children of the template object's data.
  [[nodiscard]] CError* instantiateTemplate(bool attributes);
  [[nodiscard]] static CError* handleReleaseChildBridged(CObject* object, CAttrMap& data);

  static constinit CObject* sSharedRoot;

public:
  // Never the same for two objects of the process: tells an object made at
  // the address of a destroyed one from its predecessor.
  uint64_t getSerial() const noexcept { return mSerial; }
  // Counts the objects of the process that went away: pointers taken while
  // it stays the same all still point at live objects.
  static uint64_t getDestroyedCount() noexcept { return sDestroyed.load(std::memory_order_relaxed); }

private:
  inline static std::atomic<uint64_t> sNextSerial{1};
  inline static std::atomic<uint64_t> sDestroyed{0};
  const uint64_t mSerial = sNextSerial.fetch_add(1, std::memory_order_relaxed);
};

} // namespace orv
