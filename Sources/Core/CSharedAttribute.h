#pragma once

#include <cstdint>

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CSharedAttributeListener.h"
#include "Core/CString.h"

namespace orv {

class CAppData;
class CError;
class CObjectEventBridge;

// "core:shared-attribute": mirrors one of its own attributes ("attribute")
// to the data name "data-name" (default: its own name) of the "local",
// "group" or "global" application data store ("storage-type"), with
// "def-value" while the store has nothing. A save of that name, by any
// object of any instance and on any thread, posts "update" through the
// event bridge above each shared attribute of the name; on the bridge's
// thread update() reloads the value into the attribute. Without a bridge
// above it, an object takes the value at init only.
//
// The tree side (init, update, deinit) runs on the bridge's thread.
class CSharedAttribute : public CObject {
public:
  CSharedAttribute() noexcept;
  ~CSharedAttribute() override;

  static CObject* create() { return new CSharedAttribute(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "update", CSharedAttribute, update);
  }

  // Reads the four attributes, subscribes to the data name and loads the
  // value. Fails on an unknown storage type or a missing attribute name;
  // the object then follows no store.
  [[nodiscard]] CError* init() override;
  // Ends the subscription, then the base deinit.
  void deinit() override;
  // Sets the attribute from the store (cached value, else the default),
  // handlers and scheme dependents at once. Nothing before init.
  [[nodiscard]] virtual CError* update();

  // Stores value under the data name with this object as sender. The
  // attribute itself changes when "update" arrives. A failed save (no
  // folder, invalid name) is returned and nobody is told.
  [[nodiscard]] CError* setSharedValue(const CString& value);

  CAppData* getStore() const noexcept { return store; }
  const CString& getAttrName() const noexcept { return attrName; }
  const CString& getDataName() const noexcept { return dataName; }
  const CString& getDefValue() const noexcept { return defValue; }
  const CSharedAttributeListener& getListener() const noexcept { return listener; }

private:
  friend class CSharedAttributeListener;

  // Any thread: posts "update" to this object through its bridge. Uses
  // only what init took down, never the tree.
  void postUpdate() noexcept;
  void unsubscribe() noexcept;

  CSharedAttributeListener listener;
  CAppData* store;
  CString attrName;
  CString dataName;
  CString defValue;
  // Taken at init, before subscribing, for postUpdate.
  CObjectEventBridge* postBridge;
  CString postName;
  int32_t postListenerId;
};

} // namespace orv
