#pragma once

#include <cstdint>

#include "Audio/CAudioProcessDefBaseInit.h"
#include "Core/CArray.h"
#include "Core/CString.h"

namespace orv {

class CAudioBufferPool;
class CAudioParamCollector;
class CAudioProcessBase;
class CAudioVizCollector;
class CError;
struct CAudioProcessContext;

// The flags every process kind shares; base of the composite definition and
// of every module definition. Read once in init; shared by all instances and
// never changed afterwards.
class CAudioProcessDefBase : public CAudioProcessDefBaseInit {
public:
  // How several links into one input port combine ("input-combo-mode").
  enum EComboMode : int32_t { kComboSum = 0, kComboAvg = 1, kComboMax = 2 };

  CAudioProcessDefBase() noexcept = default;
  ~CAudioProcessDefBase() override;

  // What createProcess registers for the definitions of a graph.
  enum ERegistration : int32_t {
    // Lookups only: the graph's registration was done when its root was made.
    kRegisterNone = 0,
    // This definition and every one under it (the main thread, once per
    // graph): remaps, global parameters, shared storages, filters and
    // visualisation sources.
    kRegisterTree = 1,
  };

  // Reads the flags; a negative "stack-index-shift" fails.
  [[nodiscard]] CError* init() override;

  // A new, unconnected process of this definition (defined with the
  // process class, so that a definition needs no process header).
  virtual CAudioProcessBase* newProcess() const = 0;
  // The sub-process definitions of a composite; null for others.
  virtual const CArray<CAudioProcessDefBase*, 8>* getSubProcesses() const noexcept { return nullptr; }
  // Registers the visualisation sources that processes of this definition
  // at path post to (main thread, with the graph's registration).
  virtual void registerVizSources(CAudioVizCollector&, const CString&) const {}
  // The process definition the attribute names as an object path from
  // here; null when it is empty or names no process definition.
  const CAudioProcessDefBase* findProcessDef(const char* attrName) const;

  // Makes the process of definition at fullName into slot (whose earlier
  // process is destroyed): sets it up, registers what registration asks
  // for, then regParams and init. A failing filter destroys the new process
  // and leaves the slot as it was; a failing init leaves the process
  // installed. noStack and noMultiband are for the inner instances of
  // stacked and multiband processes.
  [[nodiscard]] static CError* createProcess(const CAudioProcessDefBase* definition, CAudioProcessBase*& slot,
                               const CString& fullName, CAudioProcessContext* context, int32_t group,
                               int32_t element, CAudioBufferPool* pool, bool noStack, bool noMultiband,
                               ERegistration registration = kRegisterNone);

  bool isMultiband = false;
  CString multibandFreqParam;
  CString multibandCountParam;
  bool isStacked = false;
  CString stackParam;
  int32_t stackIndexShift = 0;
  bool isChannelStack = false;
  bool isSmoothUpdate = false;
  bool isTerminalWhole = false;
  bool isPrototype = false;
  bool isOutOfOrder = false;
  // -1: no bypass state removes the process.
  int32_t bypassStateId = 0;
  bool isCompInput = false;
  int32_t inputComboMode = kComboSum;
  // "xfade-length" in seconds (0 when absent): the cross-fade of smooth
  // updates in terminal processes.
  double xfadeLength = 0.0;

private:
  // A new CAudioProcessStack (defined in Sources/Audio/CAudioProcessStack).
  static CAudioProcessBase* newStackProcess();
  // A new CAudioProcessMB (defined in Sources/Audio/CAudioProcessMB).
  static CAudioProcessBase* newMultibandProcess();
  // Registers this definition's parameter work at path, the filters owned by
  // owner, then that of every sub-process definition under it. A multiband
  // definition's inner processes live at path.mod (its own copies) and at
  // path.lp, path.hp and path.pre (the band filters).
  [[nodiscard]] CError* registerTree(CAudioProcessBase* owner, const CString& path) const;
  // What an inner process of a multiband process at path needs: its global
  // parameters, then the tree of every sub-process definition under it.
  [[nodiscard]] CError* registerInner(CAudioProcessBase* owner, const CString& path) const;
  void registerGlobalParams(CAudioParamCollector& collector, const CString& path) const;
};

} // namespace orv
