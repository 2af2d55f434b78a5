#pragma once

#include <cstdint>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamData.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CAudioParam;

// A queued copy of one change: it owns its values and its items, so the
// writer's buffers may go at once. Pool memory; arrays of up to 8 doubles
// stay inside the node.
class CAudioParamChangeNode : public COrvMemAllocator {
public:
  // Copies every field of the change, its values and (for string and raw)
  // clones of the items its ids name, under ids of the node's own table.
  CAudioParamChangeNode(CAudioParam* param, const CAudioParamChange& change);
  ~CAudioParamChangeNode() = default;
  CAudioParamChangeNode(const CAudioParamChangeNode&) = delete;
  CAudioParamChangeNode& operator=(const CAudioParamChangeNode&) = delete;

  // Folds a later change of the same parameter and group into this node so
  // that applying the node gives what applying both in order would. False,
  // and the node unchanged, for another value format or a gap between the
  // two runs. The group and the source are not compared.
  bool merge(const CAudioParamChange& other);

  CAudioParam* param;
  // values points into array (null when count is below 1), items to table.
  CAudioParamChange change;
  CArray<double, 8> array;
  CAudioParamData table;
  CAudioParamChangeNode* next = nullptr;

private:
  // Writes the other change's elements at node element index at.
  void writeAt(int32_t at, const CAudioParamChange& other);
  void removeItems(int32_t from, int32_t to) noexcept;
  void setRun(int32_t start, int32_t count) noexcept;
};

} // namespace orv
