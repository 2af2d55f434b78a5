#pragma once

#include <cstdint>

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"

namespace orv {

class CAudioProcessBypassStateDef;
class CAudioProcessLinkDef;
class CAudioProcessLinkStateDef;
class CError;

// Tag "audio:process-def": a process made of sub-processes (its direct
// children that are process definitions, prototypes included), the links
// between their ports by state id, link-state and bypass-state definitions.
// With "is-auto-links" the graph chains the sub-processes in child order.
class CAudioProcessDef : public CAudioProcessDefBase {
public:
  using CLinkArray = CArray<const CAudioProcessLinkDef*, 8>;

  CAudioProcessDef() noexcept = default;
  ~CAudioProcessDef() override;

  static CObject* create() { return new CAudioProcessDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* initChilds() override;
  // A CAudioProcess (defined in Sources/Audio/CAudioProcess).
  CAudioProcessBase* newProcess() const override;
  const CArray<CAudioProcessDefBase*, 8>* getSubProcesses() const noexcept override { return &subProcesses; }

  bool isAutoLinks = false;
  CArray<CAudioProcessDefBase*, 8> subProcesses;
  // Ascending state id.
  CMap<int32_t, CLinkArray> linksByState;
  CArray<const CAudioProcessLinkStateDef*, 2> linkStates;
  CArray<const CAudioProcessBypassStateDef*, 4> bypassStates;
};

} // namespace orv
