#pragma once

#include "Audio/CAudioParamChangeNode.h"
#include "Core/CCheckedObject.h"

namespace orv {

class CAudioParam;
class CAudioParamChange;

// A singly linked list of queued change copies that owns its nodes. No lock:
// the collector uses it under the audio environment's spin lock. Nothing here
// blocks; memory comes from the pool.
class CAudioParamChangeList : public CCheckedObject {
public:
  CAudioParamChangeList() noexcept = default;
  ~CAudioParamChangeList();
  CAudioParamChangeList(const CAudioParamChangeList&) = delete;
  CAudioParamChangeList& operator=(const CAudioParamChangeList&) = delete;

  bool isEmpty() const noexcept { return head == nullptr; }
  // Links a node (with no successor) at the end; the list owns it.
  void append(CAudioParamChangeNode* node) noexcept;
  // Deletes every node.
  void clear() noexcept;
  // Hands the chain to the caller, who then owns its nodes; the list ends empty.
  CAudioParamChangeNode* detach() noexcept;
  static void deleteChain(CAudioParamChangeNode* node) noexcept;

  // Folds the change into the last node of param and the change's group that
  // follows param's last whole-storage node, when there is one and it
  // accepts it. A whole-storage change is never folded.
  bool tryMerge(CAudioParam* param, const CAudioParamChange& change);
  // Moves other's nodes to the end of this list, folding each as tryMerge
  // would; folded nodes are deleted. Other ends empty.
  void mergeList(CAudioParamChangeList& other);
  // Appends other's chain unchanged; other ends empty.
  void splice(CAudioParamChangeList& other) noexcept;

  CAudioParamChangeNode* head = nullptr;
  CAudioParamChangeNode* tail = nullptr;
};

} // namespace orv
