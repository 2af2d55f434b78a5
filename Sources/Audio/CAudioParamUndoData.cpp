#include "Audio/CAudioParamUndoData.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"

namespace orv {

namespace {

// Groups that a change can address one by one.
bool isGroupIndex(int32_t group) noexcept { return group >= 0 && group < CAudioParamChange::kMaxGroups; }

bool sameShape(const CAudioParamUndoEntry& a, const CAudioParamUndoEntry& b) noexcept {
  return a.group == b.group && a.afterCount == b.afterCount && a.getFormat() == b.getFormat();
}

} // namespace

CAudioParamUndoData::CAudioParamUndoData(const CString& text, bool canMerge, int32_t key)
  : label(text), mergeable(canMerge), mergeKey(key) {}

CAudioParamUndoData::CAudioParamUndoData(const CAudioParamUndoData& other)
  : COrvMemAllocator(), label(other.label), mergeable(other.mergeable), mergeKey(other.mergeKey) {
  for (const auto& node : other.params) {
    if (node.value != nullptr)
      params[node.key] = new CAudioParamUndoParam(*node.value);
  }
}

CAudioParamUndoParam* CAudioParamUndoData::findOrAddParam(const CString& paramName) {
  auto* node = params.findOrInsert(paramName);
  if (node->value == nullptr)
    node->value = new CAudioParamUndoParam();
  return node->value;
}

CAudioParamUndoParam* CAudioParamUndoData::findParam(const CString& paramName) const noexcept {
  auto* node = params.find(paramName);
  return node != nullptr ? node->value : nullptr;
}

int32_t CAudioParamUndoData::getEntryCount() const noexcept {
  int32_t n = 0;
  for (const auto& node : params)
    n += node.value != nullptr ? node.value->getEntryCount() : 0;
  return n;
}

void CAudioParamUndoData::captureBefore(const CString& paramName, int32_t group, const CAudioParamStorage& values,
                                        bool absent) {
  if (group == CAudioParamChange::kWholeStorage) {
    // A whole-storage write replaces every group: each existing one is kept
    // as a group of its own, so that undo gives the groups back.
    CAudioParamUndoParam* part = findOrAddParam(paramName);
    const int32_t n = absent || !values.hasFormat ? 0 : values.getGroupCount();
    for (int32_t g = 0; g < n; ++g) {
      if (part->findEntry(g) == nullptr)
        part->entries.add(new CAudioParamUndoEntry(g, values))->captureBefore(values, false);
    }
    return;
  }
  if (!isGroupIndex(group))
    return;
  CAudioParamUndoParam* part = findOrAddParam(paramName);
  if (part->findEntry(group) != nullptr)
    return;
  part->entries.add(new CAudioParamUndoEntry(group, values))->captureBefore(values, absent);
}

void CAudioParamUndoData::captureAfter(const CString& paramName, int32_t group, const CAudioParamStorage& values,
                                       bool absent) {
  CAudioParamUndoParam* part = findParam(paramName);
  if (part == nullptr)
    return;
  if (group == CAudioParamChange::kWholeStorage) {
    // Groups the write made did not exist before it.
    const int32_t n = absent || !values.hasFormat ? 0 : values.getGroupCount();
    for (int32_t g = 0; g < n; ++g) {
      if (part->findEntry(g) == nullptr)
        part->entries.add(new CAudioParamUndoEntry(g, values));
    }
    for (CAudioParamUndoEntry* entry : part->entries)
      entry->captureAfter(values, absent);
    return;
  }
  if (CAudioParamUndoEntry* entry = part->findEntry(group))
    entry->captureAfter(values, absent);
}

void CAudioParamUndoData::applyBefore(CAudioParamCollector& collector) { apply(collector, false); }

void CAudioParamUndoData::applyAfter(CAudioParamCollector& collector) { apply(collector, true); }

void CAudioParamUndoData::apply(CAudioParamCollector& collector, bool useAfter) {
  CAudioParamChangeList deferred;
  CAudioParamChangeContext context;
  context.deferred = &deferred;
  for (const auto& node : params) {
    if (node.value == nullptr || node.value->entries.isEmpty())
      continue;
    CAudioParam* param = collector.getParam(node.key);
    for (const CAudioParamUndoEntry* entry : node.value->entries) {
      const CArray<double, 8>& state = useAfter ? entry->after : entry->before;
      CAudioParamChange change;
      change.group = entry->group;
      change.start = 0;
      change.count = useAfter ? entry->afterCount : entry->beforeCount;
      change.truncate = true;
      change.source = this;
      change.setFormat(entry->getFormat());
      change.values = change.count > 0 ? state.items() : nullptr;
      change.items = &entry->items;
      param->setValues(change, nullptr, context);
    }
  }
  // One list, so the audio side takes the whole record at one block.
  collector.queueChanges(deferred);
  deferred.clear();
}

void CAudioParamUndoData::listEntries(CGestureList& list) const {
  list.clear();
  for (const auto& node : params) {
    if (node.value != nullptr)
      list.add(&node.value->openGestures);
  }
}

bool CAudioParamUndoData::merge(const CAudioParamUndoData& newer) {
  if (&newer == this || params.count() != newer.params.count())
    return false;
  for (const auto& node : params) {
    const CAudioParamUndoParam* mine = node.value;
    const CAudioParamUndoParam* theirs = newer.findParam(node.key);
    if (mine == nullptr || theirs == nullptr || mine->getEntryCount() != theirs->getEntryCount())
      return false;
    for (int32_t i = 0; i < mine->getEntryCount(); ++i) {
      if (!sameShape(*mine->getEntry(i), *theirs->getEntry(i)))
        return false;
    }
  }
  for (const auto& node : params) {
    const CAudioParamUndoParam* theirs = newer.findParam(node.key);
    for (int32_t i = 0; i < node.value->getEntryCount(); ++i)
      node.value->getEntry(i)->takeAfterFrom(*theirs->getEntry(i));
  }
  return true;
}

} // namespace orv
