#include "Audio/CAudioParamChangeList.h"

#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

namespace {

using CGroupIndex = CMap<int32_t, CAudioParamChangeNode*>;
using CParamIndex = CMap<CAudioParam*, CGroupIndex*, true>;

// The entry of a node's group: the node that a later change of it may fold into.
void indexNode(CParamIndex& index, CAudioParamChangeNode* node) {
  auto* entry = index.findOrInsert(node->param);
  if (entry->value == nullptr)
    entry->value = orvNew<CGroupIndex>();
  if (node->change.group == CAudioParamChange::kWholeStorage)
    entry->value->clear();
  else
    (*entry->value)[node->change.group] = node;
}

} // namespace

CAudioParamChangeList::~CAudioParamChangeList() {
  clear();
}

void CAudioParamChangeList::append(CAudioParamChangeNode* node) noexcept {
  node->next = nullptr;
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
}

void CAudioParamChangeList::deleteChain(CAudioParamChangeNode* node) noexcept {
  while (node) {
    CAudioParamChangeNode* next = node->next;
    delete node;
    node = next;
  }
}

void CAudioParamChangeList::clear() noexcept {
  deleteChain(detach());
}

CAudioParamChangeNode* CAudioParamChangeList::detach() noexcept {
  CAudioParamChangeNode* chain = head;
  head = tail = nullptr;
  return chain;
}

bool CAudioParamChangeList::tryMerge(CAudioParam* param, const CAudioParamChange& change) {
  if (change.group == CAudioParamChange::kWholeStorage)
    return false;
  CAudioParamChangeNode* candidate = nullptr;
  for (CAudioParamChangeNode* node = head; node; node = node->next) {
    if (node->param != param)
      continue;
    if (node->change.group == CAudioParamChange::kWholeStorage)
      candidate = nullptr;
    else if (node->change.group == change.group)
      candidate = node;
  }
  return candidate != nullptr && candidate->merge(change);
}

void CAudioParamChangeList::mergeList(CAudioParamChangeList& other) {
  if (other.head == nullptr)
    return;
  if (head == nullptr) {
    head = other.head;
    tail = other.tail;
    other.head = other.tail = nullptr;
    return;
  }
  CParamIndex index;
  for (CAudioParamChangeNode* node = head; node; node = node->next)
    indexNode(index, node);
  CAudioParamChangeNode* node = other.detach();
  while (node) {
    CAudioParamChangeNode* next = node->next;
    CAudioParamChangeNode* into = nullptr;
    if (node->change.group != CAudioParamChange::kWholeStorage) {
      if (const auto* entry = index.find(node->param)) {
        if (const auto* slot = entry->value->find(node->change.group))
          into = slot->value;
      }
    }
    if (into != nullptr && into->merge(node->change)) {
      delete node;
    } else {
      indexNode(index, node);
      append(node);
    }
    node = next;
  }
}

void CAudioParamChangeList::splice(CAudioParamChangeList& other) noexcept {
  if (other.head == nullptr)
    return;
  if (tail)
    tail->next = other.head;
  else
    head = other.head;
  tail = other.tail;
  other.head = other.tail = nullptr;
}

} // namespace orv
