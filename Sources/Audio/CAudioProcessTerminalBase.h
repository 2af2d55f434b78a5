#pragma once

#include <cstdint>

#include "Audio/CAudioModule.h"
#include "Audio/CAudioProcessBase.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CError;

// A leaf process whose work is done by DSP modules: one per port 0 channel,
// or one for the whole process ("is-terminal-whole"). It binds the modules'
// slots to its definition's allocations, prepares only the modules of the
// groups a change touched, and with "is-smooth-update" replaces changed
// modules by fresh ones while the old ones fade out (raised cosine over
// "xfade-length", after the latency the new module adds). Modules of
// channels that go wait among the spares for the next new channel.
//
// init runs where the process is made; everything else on the audio thread,
// inside the block, from the pools.
class CAudioProcessTerminalBase : public CAudioProcessBase {
public:
  using COutput = CAudioModule::COutput;

  struct CFadeCoef {
    double c = 0.5;
    double cPrev = 0.5;
    double k = 2.0;
  };
  struct CHolder : public COrvMemAllocator {
    CAudioModule* module = nullptr;
    // The module being faded out, or null.
    CAudioModule* previous = nullptr;
    bool fading = false;
    // Set by the fade's timer.
    uint8_t fadeDone = 0;
    bool fadeAgain = false;
    // Samples of the previous module alone before the fade starts.
    int32_t delay = 0;
    int32_t fadeRemaining = 0;
    CFadeCoef fadeCoefs[CAudioModule::kMaxOutputs];
    int32_t fadeCoefCount = 0;
    // The module's outputs that the output records carry.
    int32_t recordedOutputs = 0;
  };
  struct CParamBinding {
    int32_t index = 0;
    bool smooth = false;
    bool allGroups = false;
    const CSlot* slot = nullptr;
  };

  CAudioProcessTerminalBase() = default;
  // Destroys the holders, their modules and the spares.
  ~CAudioProcessTerminalBase() override;

  [[nodiscard]] CError* init() override;
  // Clears the modules' signal state and ends every fade at once: the
  // process then stands at the last values set, with no fade pending.
  ORV_REALTIME void reset() override;
  // Changes fade only while the graph plays (CAudioProcessContext::isAtRest).
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  // A new, zeroed module of the terminal's kind.
  ORV_REALTIME virtual CAudioModule* createModule() = 0;

  // --- for modules
  // Gives slot the binding of the allocation index; logs a slot without one.
  void regModuleParam(CAudioModule* module, int32_t index, CAudioModule::CParamSlot& slot);
  // The channels of input port that match module's first count inputs
  // (null where none does); the port stays while the terminal lives.
  ORV_REALTIME void bindSourceLink(const CAudioModule* module, CAudioChannel* const** out, int32_t count,
                                   int32_t port);
  // A module that changed its output layout in prepare says so.
  ORV_REALTIME void markOutputLayoutChanged() noexcept { outputLayoutChanged = true; }

  // --- state read by tests
  int32_t getHolderCount() const noexcept { return holders.count(); }
  const CHolder* getHolder(int32_t i) const noexcept { return holders[i]; }
  int32_t getSpareCount() const noexcept { return spareModules.count(); }
  int32_t getRunCount() const noexcept { return runList.count(); }
  int32_t getFadeLength() const noexcept { return fadeLength; }
  int32_t getFadingCount() const noexcept { return fadingHolders.count(); }
  int32_t getOutputRecordCount() const noexcept { return outputRecordCount; }

private:
  ORV_REALTIME CAudioModule* acquireModule();
  ORV_REALTIME void spare(CAudioModule* module);
  ORV_REALTIME void presetModule(CAudioModule* module) const noexcept;
  ORV_REALTIME void rebuildModules();
  ORV_REALTIME void endFades();
  ORV_REALTIME void prepareModule(CAudioModule* module, bool first);
  ORV_REALTIME void markChanged(CAudioModule* module, int32_t index) noexcept;
  ORV_REALTIME void clearChanged(CAudioModule* module) noexcept;
  ORV_REALTIME void prepareLayout();
  ORV_REALTIME void prepareChanges();
  ORV_REALTIME void finishPrepare();
  ORV_REALTIME bool replaceWithFade(CHolder* holder);
  ORV_REALTIME void mix(CHolder* holder) noexcept;
  ORV_REALTIME void publishOutputs() noexcept;
  ORV_REALTIME static void releaseOutputs(CAudioModule* module) noexcept;
  ORV_REALTIME void rebuildOutputRecords() noexcept;
  ORV_REALTIME void rebuildRunList();

  COutput* outputRecords[kMaxOutputs] = {};
  int32_t outputRecordCount = 0;
  bool outputLayoutChanged = false;
  bool outputListChanged = false;
  bool moduleListChanged = false;
  CPtrArray<CHolder> holders;
  CArray<CAudioModule*, 8> runList;
  CArray<CAudioModule*, 4> spareModules;
  CArray<CHolder*, 4> fadingHolders;
  int32_t fadeLength = 4;
  double xfadeLength = 0.0001;
  int32_t maxParamIndex = -1;
  CArray<CParamBinding, 4> paramSlots;
  // Ports bound as side inputs (bit per port number below 32).
  uint32_t heldPorts = 0;
};

} // namespace orv
