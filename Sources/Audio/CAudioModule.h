#pragma once

#include <cstdint>

#include "Audio/CAudioChannel.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioBufferPool;
class CAudioParamStorage;
class CAudioProcessTerminalBase;
class CPagedTable;

// The DSP worker of a terminal process: serves one input channel, or every
// channel of its process ("is-terminal-whole"), block by block. The terminal
// writes the fields below; the module reads them and writes only its outputs.
// A module is made zeroed, bound (regParams), then placed (init) and prepared
// with every slot marked changed before its first block; it may later wait
// among the terminal's spares and be placed again, keeping its bindings.
//
// Everything but regParams runs on the audio thread.
class CAudioModule : public COrvMemAllocator {
public:
  static constexpr int32_t kMaxInputs = 16;
  static constexpr int32_t kMaxOutputs = 32;

  // One parameter slot of a module: the binding it reads and its changed
  // flag. Unbound slots read an empty storage, so value() gives the
  // module's own default.
  struct CParamSlot {
    const CAudioParamAllocDef::CSlot* binding = &unbound();
    bool changed = false;
  };
  // One output channel: code (output port x 16 + channel number), group id,
  // latency in samples, and this block's buffer (one reference, owned by the
  // terminal once process returns).
  struct COutput {
    int32_t code = 0;
    int32_t groupId = 0;
    int32_t latency = 0;
    double* buffer = nullptr;
  };

  CAudioModule() noexcept = default;
  virtual ~CAudioModule();
  CAudioModule(const CAudioModule&) = delete;
  CAudioModule& operator=(const CAudioModule&) = delete;

  // Placed in a holder: layout, rate and inputs are set.
  ORV_REALTIME virtual void init() {}
  // Clears the signal state.
  ORV_REALTIME virtual void reset() {}
  // Takes the changed slots (every slot and the whole layout on firstPrepare).
  ORV_REALTIME virtual void prepare() {}
  // Leaves a buffer of blockFrames samples in every output.
  ORV_REALTIME virtual void process() = 0;
  // A block whose output nothing reads (the process has no outgoing link):
  // a module without other effects keeps its state in time without the
  // work and answers true; the others answer false and are processed.
  ORV_REALTIME virtual bool skip() { return false; }
  // Registers the module's slots with regModuleParam.
  virtual void regParams() {}

  // Binds slot to the terminal's allocation of that index; without one the
  // slot stays unbound and the terminal logs it (defined with the terminal).
  void regModuleParam(int32_t index, CParamSlot& slot);

  // The slot's value for the module's group and element: the stored value,
  // else the element's default, else the first default, else fallback.
  ORV_REALTIME double value(const CParamSlot& slot, double fallback) const noexcept {
    return valueOf(slot, group, element, fallback);
  }
  // The same for another group and element (whole-process modules read
  // the groups of their channels).
  ORV_REALTIME static double valueOf(const CParamSlot& slot, int32_t group, int32_t element, double fallback) noexcept;
  // Whether the slot's parameter has any value or default to read.
  ORV_REALTIME static bool hasValue(const CParamSlot& slot) noexcept;
  // Input channel j's record and buffer (null when it carries none).
  ORV_REALTIME const CAudioChannel* inputChannel(int32_t j) const noexcept {
    if (j < 0 || j >= inputChannelCount || inputRefs[j] == nullptr)
      return nullptr;
    return *inputRefs[j];
  }
  ORV_REALTIME const double* inputBuffer(int32_t j) const noexcept {
    const CAudioChannel* c = inputChannel(j);
    return c != nullptr ? c->buffer : nullptr;
  }

  static const CAudioParamAllocDef::CSlot& unbound() noexcept;

  CAudioProcessTerminalBase* terminal = nullptr;
  CPagedTable* poolTable = nullptr;
  CAudioBufferPool* bufferPool = nullptr;
  int32_t group = 0;
  int32_t channel = -1;
  int32_t element = 0;
  int32_t slotFlagCount = 0;
  // By allocation index: the changed flag of the slot registered there, or
  // null when no slot was.
  CArray<bool*, 8> slotFlags;
  bool firstPrepare = false;
  bool prepareNeeded = false;
  // For each input channel: the terminal's channelRefs slot of port 0.
  CAudioChannel* const* inputRefs[kMaxInputs] = {};
  int32_t inputChannelCount = 0;
  COutput outputs[kMaxOutputs];
  int32_t outputChannelCount = 0;
  double sampleRate = 44100.0;
  int32_t inputLatency = 0;
  int32_t blockFrames = 0;
};

} // namespace orv
