#pragma once

#include <cstdint>

#include "Audio/CAudioParamUndoCapture.h"
#include "Audio/CAudioParamUndoParam.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

class CAudioParamCollector;
class CAudioParamStorage;

// One undo record: a label, whether it may fold into the record before it
// (records of one merge key and shape fold), and per parameter, by full name,
// the state of every group it changed before the first change and after the
// last one. Capturing takes no lock: it runs under the parameter's lock.
class CAudioParamUndoData final : public COrvMemAllocator, public CAudioParamUndoCapture {
public:
  using CParamMap = CMap<CString, CAudioParamUndoParam*, true>;
  using CGestureList = CArray<CAudioParamUndoParam::CGestureMap*, 8>;

  CAudioParamUndoData(const CString& label, bool mergeable, int32_t mergeKey);
  virtual ~CAudioParamUndoData() = default;
  // A deep copy: label, flags and every state; open gestures are not copied.
  CAudioParamUndoData(const CAudioParamUndoData& other);
  CAudioParamUndoData& operator=(const CAudioParamUndoData&) = delete;

  // Called before every write of values: the first call for a parameter and
  // group keeps the group's state (absent: the group counts as empty).
  void captureBefore(const CString& paramName, int32_t group, const CAudioParamStorage& values,
                     bool absent) override;
  // Called after every write: replaces the after state of the entry that
  // captureBefore made; nothing without one.
  void captureAfter(const CString& paramName, int32_t group, const CAudioParamStorage& values,
                    bool absent) override;

  // Sets every captured group to its before or after state through the
  // parameters' write path, then queues the changes in one list.
  void applyBefore(CAudioParamCollector& collector);
  void applyAfter(CAudioParamCollector& collector);

  // The open-gesture map of every parameter, in name order.
  void listEntries(CGestureList& list) const;
  // Folds newer into this record when both cover the same parameters and
  // groups in the same shape: this one takes newer's after states. False,
  // and nothing changed, otherwise.
  bool merge(const CAudioParamUndoData& newer);

  // Entries summed over all parameters.
  int32_t getEntryCount() const noexcept;
  // The part of paramName, made when missing.
  CAudioParamUndoParam* findOrAddParam(const CString& paramName);
  CAudioParamUndoParam* findParam(const CString& paramName) const noexcept;

  const CString& getLabel() const noexcept { return label; }
  void setLabel(const CString& text) { label = text; }
  bool isMergeable() const noexcept { return mergeable; }
  int32_t getMergeKey() const noexcept { return mergeKey; }
  const CParamMap& getParams() const noexcept { return params; }

private:
  void apply(CAudioParamCollector& collector, bool after);

  CString label;
  bool mergeable;
  int32_t mergeKey;
  CParamMap params;
};

} // namespace orv
