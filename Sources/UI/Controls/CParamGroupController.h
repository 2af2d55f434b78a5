#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"

namespace orv {

class CAttrMap;
class CAudioInterfaceClient;
class CClassInfo;
class CError;
class CParamBridge;
class CParamGroupSelector;

// "ui:param-group-controller": whole-group operations on a set of audio
// parameters, each one undo entry: "copy-group-from" copies every parameter
// from the group its "text" names (counted from 1, after the last ";") into
// the current group, "reset-group" resets the current group. The set comes
// from the children: "bridge" names a parameter bridge (from the child),
// "object" another controller whose references are copied as they stand.
// "title" names the set in the undo captions. Main thread only.
class CParamGroupController : public CObject {
public:
  CParamGroupController() noexcept = default;
  ~CParamGroupController() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* initChilds() override;
  void deinit() override;

  [[nodiscard]] virtual CError* onCopyGroupFrom(CAttrMap& data);
  [[nodiscard]] virtual CError* onGroupChange(CAttrMap& data);
  [[nodiscard]] virtual CError* onResetGroup();

  // The source group of a "copy-group-from" text, counted from 0; -1 when
  // the text names none.
  static int32_t sourceGroupOf(const CString& text) noexcept;
  int32_t getBridgeCount() const noexcept { return bridgeTargets.count(); }

private:
  CString groupName(int32_t group);
  // Opens one entry, runs the operation on every bridge that resolves and
  // submits the entry.
  template <class Operation>
  void runInOneEntry(const CString& caption, Operation operation);

  CPtrArray<CTarget<CParamBridge*>> bridgeTargets;
  CTarget<CParamGroupSelector*> groupSelectorTarget;
  CTarget<CAudioInterfaceClient*> clientTarget;
};

} // namespace orv
