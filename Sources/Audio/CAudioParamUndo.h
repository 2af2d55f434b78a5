#pragma once

#include <cstdint>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Core/COwnedPtr.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"

namespace orv {

class CAudioParamCollector;
class CAudioParamUndoData;
class CError;
class CStringArray;

// The undo history of an instance: records with a position, at most
// "undo-count-max" of them (never fewer than 4). Undo and redo write the
// stored group states back through the parameters' write path. Every
// operation on the history holds the recursive undo mutex, which derived
// classes use for their own tables as well. It comes after the registries'
// mutexes and before parameter locks (see CAudioParam): step writes
// parameters under it, and onUndoHistoryChanged must not take a registry's
// mutex.
class CAudioParamUndo : public CObject {
public:
  static constexpr int32_t kMinRecords = 4;

  CAudioParamUndo() noexcept = default;
  ~CAudioParamUndo() override;

  static CObject* create() { return new CAudioParamUndo(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads "undo-count-max".
  [[nodiscard]] CError* init() override;
  // Called after the live history changed, with the undo mutex held.
  virtual void onUndoHistoryChanged() {}

  // Takes the record: appends it (dropping the redo tail and, at the
  // maximum, the oldest record), folds it into the record before the
  // position, or destroys it when it captured nothing.
  void addRecord(CAudioParamUndoData* record);
  // "Undo history start" and every record's label, oldest first; the position.
  void startHistory(CStringArray& labels, int32_t& position);
  // Undoes or redoes until the position equals target (0..record count).
  void step(int32_t target, bool notify);
  // The live history goes to parkIn (whose history is destroyed); takeFrom's
  // history, or none, becomes the live one and takeFrom ends empty.
  void swapHistory(COwnedPtr<CAudioParamUndoHistory>& parkIn, COwnedPtr<CAudioParamUndoHistory>& takeFrom);
  void clearHistory();
  // into is replaced by a deep copy of the live history, or null without one.
  void copyHistory(COwnedPtr<CAudioParamUndoHistory>& into);

  void setParamCollector(CAudioParamCollector* c) noexcept { collector = c; }
  CAudioParamCollector* getParamCollector() const noexcept { return collector; }
  int32_t getMaxRecords() const noexcept { return maxRecords; }
  // The live history, or null; read under the undo mutex.
  const CAudioParamUndoHistory* getHistory() const noexcept { return history.get(); }
  CAudioParam::CLayerMutex& getUndoMutex() noexcept { return undoMutex; }

private:
  CAudioParam::CLayerMutex undoMutex;
  CAudioParamCollector* collector = nullptr;
  int32_t maxRecords = kMinRecords;
  COwnedPtr<CAudioParamUndoHistory> history;
};

} // namespace orv
