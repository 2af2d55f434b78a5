#pragma once

#include <cstdint>

#include "Audio/CAudioInterfaceVizProcessor.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/IVizListenerHost.h"

namespace orv {

class CAttrValue;
class CAudioInterfaceClient;
class CAudioVizData;
class CClassInfo;
class CError;
class CInputStream;
class CVizListener;

// "ui:viz-exchange": the editor's end of the visualisation stream. Listeners
// register for a slot name; the exchange subscribes each on the audio side
// through its interface client ("listen-viz"), asks for data at the rate
// its timer really runs ("request-viz-data"), hands each record to the
// listeners of its slot once the record's time has come, tells listeners
// that heard nothing for "inactive-timeout" seconds that their data went
// stale, and keeps the export slot names.
//
// A record reaches an entry whose kind equals the record's slot field, whose
// first selector is -1 or the record's group (or the record's slot field is
// negative), and whose second selector is -1 or the record's channel (or the
// record's channel is -1). Records timed after their message wait, at most
// kMaxPending of them; a message timed before the previous one drops them
// (the audio side's clock started again). Main thread only.
class CVizExchange : public CObject, public CAudioInterfaceVizProcessor, public IVizListenerHost {
public:
  static constexpr int32_t kMaxPending = 256;

  struct CEntry {
    int32_t id = -1;
    int32_t kind = -1;
    int32_t selector1 = -1;
    int32_t selector2 = -1;
    // Ticks since the last record.
    int32_t ticks = 0;
    bool stale = true;
  };
  struct CSlot {
    CMap<CVizListener*, CEntry> entries;
  };

  CVizExchange() noexcept;
  ~CVizExchange() override;

  // Binds the interface client, becomes its visualisation receiver and
  // asks for the export slot names.
  [[nodiscard]] CError* init() override;
  // Every entry's listening stops on the audio side (the entries stay).
  void deinit() override;

  // The timer rate (at least 1) and the ticks after which a listener counts
  // as stale; the first call makes the timer child from "timer-tag".
  [[nodiscard]] virtual CError* attrFps(CAttrValue& value);
  // One timer step: ageing, the rate estimate, "request-viz-data".
  [[nodiscard]] virtual CError* onTimer();

  void onStartViz() override;
  void onStopViz() override;
  // Drops the waiting records; every listener hears onVizInactive and is
  // stale.
  void onClearClient() override;
  [[nodiscard]] CError* onVizData(CInputStream& in) override;
  [[nodiscard]] CError* onExportSlotNames(CInputStream& in) override;

  // Nothing when the listener is already registered for the slot. A
  // listener registered with another exchange leaves that one first.
  void addListener(CVizListener* listener, const CString& slot, int32_t kind, int32_t selector1, int32_t selector2);
  // Ends the listening of that slot; the slot goes with its last entry.
  void removeListener(CVizListener* listener, const CString& slot);
  // Ends every listening of the listener.
  void removeListener(CVizListener* listener) override;

  double getFps() const noexcept { return fps; }
  double getRequestRate() const noexcept { return requestRate; }
  int32_t getInactiveTicks() const noexcept { return inactiveTicks; }
  bool isVizActive() const noexcept { return vizActive; }
  int32_t getPendingCount() const noexcept { return pendingCount; }
  int32_t getSlotCount() const noexcept { return slots.count(); }
  // The entry of the listener in the slot, or null.
  const CEntry* findEntry(CVizListener* listener, const CString& slot) const noexcept;
  const CMap<int32_t, CString>& getExportSlotNames() const noexcept { return exportSlotNames; }
  CObject* getTimer() const noexcept { return timer; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  struct CPendingRecord {
    CString slot;
    CAudioVizData* record = nullptr;
  };
  using CPendingList = CArray<CPendingRecord, 4>;

  // Delivers the waiting records timed at or before t, oldest first.
  void deliverDue(double t);
  void deliver(const CString& slot, const CAudioVizData& record);
  void dropPending() noexcept;
  void unlistenEntry(const CEntry& entry);
  // A string whose byte count is checked against the bytes left first.
  [[nodiscard]] static CError* readName(CInputStream& in, CString& out);

  CTarget<CAudioInterfaceClient*> interfaceClient;
  double fps = 0.0;
  double tickPeriod = 0.0;
  double tickPeriodSlow = 0.0;
  double requestRate = 0.0;
  int64_t lastTickTime;
  CObject* timer = nullptr;
  CMap<int32_t, CString> exportSlotNames;
  CMap<CString, CSlot> slots;
  int32_t inactiveTicks = 0;
  CMap<double, CPendingList> pending;
  int32_t pendingCount = 0;
  // The time of the previous "viz-data".
  double lastMessageTime;
  bool vizActive = false;
  // After deinit nothing more reaches the client.
  bool closed = false;
};

} // namespace orv
