#include "Audio/CAudioParamUndo.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamUndoData.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

namespace {

using CUndoGuard = std::lock_guard<CAudioParam::CLayerMutex>;

} // namespace

CAudioParamUndo::~CAudioParamUndo() = default;

CError* CAudioParamUndo::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  const int32_t n = getAttrInt("undo-count-max");
  maxRecords = n > kMinRecords ? n : kMinRecords;
  return nullptr;
}

void CAudioParamUndo::addRecord(CAudioParamUndoData* record) {
  if (record == nullptr)
    return;
  CUndoGuard guard(undoMutex);
  if (record->getEntryCount() == 0) {
    delete record;
    return;
  }
  if (history == nullptr)
    history = makeOwned<CAudioParamUndoHistory>();
  CPtrArray<CAudioParamUndoData>& records = history->records;
  const int32_t pos = std::clamp(history->position, int32_t(0), records.count());
  if (pos > 0 && record->isMergeable()) {
    CAudioParamUndoData* last = records[pos - 1];
    if (last->isMergeable() && last->getMergeKey() == record->getMergeKey() && last->merge(*record)) {
      delete record;
      return;
    }
  }
  // The redo tail goes, newest first.
  while (records.count() > pos)
    records.removeAt(records.count() - 1);
  while (records.count() >= maxRecords)
    records.removeAt(0);
  records.add(record);
  history->position = records.count();
  onUndoHistoryChanged();
}

void CAudioParamUndo::startHistory(CStringArray& labels, int32_t& position) {
  labels.clear();
  labels.add("Undo history start");
  CUndoGuard guard(undoMutex);
  position = 0;
  if (history == nullptr)
    return;
  for (const CAudioParamUndoData* record : history->records)
    labels.add(record->getLabel());
  position = history->position;
}

void CAudioParamUndo::step(int32_t target, bool notify) {
  CUndoGuard guard(undoMutex);
  if (history != nullptr && history->position > history->getCount())
    history->position = history->getCount();
  if (target < 0 || history == nullptr || collector == nullptr || target > history->getCount() ||
      target == history->position)
    return;
  while (history->position < target) {
    history->records[history->position]->applyAfter(*collector);
    ++history->position;
  }
  while (history->position > target) {
    --history->position;
    history->records[history->position]->applyBefore(*collector);
  }
  if (notify)
    onUndoHistoryChanged();
}

void CAudioParamUndo::swapHistory(COwnedPtr<CAudioParamUndoHistory>& parkIn,
                                  COwnedPtr<CAudioParamUndoHistory>& takeFrom) {
  CUndoGuard guard(undoMutex);
  // Taken first: both references may name one slot.
  COwnedPtr<CAudioParamUndoHistory> incoming = std::move(takeFrom);
  parkIn = std::move(history);
  history = std::move(incoming);
  onUndoHistoryChanged();
}

void CAudioParamUndo::clearHistory() {
  CUndoGuard guard(undoMutex);
  history.reset();
  onUndoHistoryChanged();
}

void CAudioParamUndo::copyHistory(COwnedPtr<CAudioParamUndoHistory>& into) {
  CUndoGuard guard(undoMutex);
  into = history != nullptr ? makeOwned<CAudioParamUndoHistory>(*history) : nullptr;
}

} // namespace orv
