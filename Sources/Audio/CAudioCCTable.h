#pragma once

#include <cstdint>

#include "Core/CAppDataListener.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CAppData;
class CAudioParam;
class CAudioParamCollector;
class CInputStream;
class COutputStream;

// Tag "audio:cctable": one slot per MIDI controller number, each empty or
// naming a parameter of the instance. Filled once, when the object's
// children are initialised, from the local application data "ccmap":
// int32 count, then count entries of int32 number and stream string name.
// A name designates the parameter of exactly that full name among those the
// instance's collector (a sibling of the table) already holds; nothing is
// created and names are never read as paths. Numbers outside 0 to 127 are
// skipped and logged. Later saves of "ccmap" are not followed.
class CAudioCCTable : public CObject, public CAppDataListener<CObject> {
public:
  static constexpr int32_t kSlotCount = 128;

  CAudioCCTable() noexcept;
  ~CAudioCCTable() override;

  static CObject* create() { return new CAudioCCTable(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Attaches to the store and loads the table; a load error is logged and
  // does not fail the object.
  [[nodiscard]] CError* initChilds() override;
  // Detaches from the store, then the base deinit.
  void deinit() override;
  // A save of "ccmap": the table keeps what it loaded.
  void update(const CUpdateRecord* record) override;

  // Fills the slots from the stored "ccmap"; none stored gives an empty table.
  [[nodiscard]] CError* loadTable();
  // Clears the slots and reads a "ccmap" value, names resolved in collector
  // (none: every slot stays empty). A failed read ends it; the slots filled
  // before stay.
  [[nodiscard]] CError* readTable(CInputStream& in, CAudioParamCollector* collector);
  // The "ccmap" value of the present slots, in number order.
  [[nodiscard]] CError* writeTable(COutputStream& out);
  // Stores writeTable's bytes as "ccmap" in the table's store.
  [[nodiscard]] CError* saveTable();

  // The parameter of controller number n, or null.
  CAudioParam* getSlot(int32_t n);
  // The store read by initChilds (default: the product's local store); set
  // it before the children are initialised.
  void setStore(CAppData* appData) noexcept { store = appData; }
  CAppData* getStore() const noexcept { return store; }

private:
  // The first parameter collector among the table's siblings.
  CAudioParamCollector* findCollector() const noexcept;
  void clearSlots() noexcept;

  plat::CRecursiveMutex mutex;
  CAudioParam* slots[kSlotCount];
  CAppData* store;
  CString dataName;
};

} // namespace orv
