#pragma once

#include <atomic>

#include "Platform/CThreadRole.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace orv {
class CAudioExtParam;
class CString;
} // namespace orv

namespace orv::vst {

// One host-visible parameter of an instance as a VST3 parameter: its id is
// the ext param's host index, its texts are the ext param's. The normalised
// value is an atomic, so the host's getParamNormalized on the main thread
// and host automation on the audio thread never race; read it through
// getValue (the SDK's getNormalized is not virtual and is not used).
//
// - setNormalized (main thread, the host's edits): clamped to 0..1, and a
//   changed value goes on to the ext param through changed;
// - storeNormalized (any thread): the value only, without changed, for
//   host automation (the wrapper passes the event on itself) and for values
//   the plug-in reports to the host (they must not travel back);
// - deferNormalized (main thread, the host's edits while the instance
//   processes): the value is stored and left for the next block, which
//   takes it (takeDeferred) and applies it as automation, at its queue
//   point when the host sent one, else at the block's start.
class CAudioWrapperVST3Parameter : public Steinberg::Vst::Parameter {
public:
  using ParamValue = Steinberg::Vst::ParamValue;
  using TChar = Steinberg::Vst::TChar;

  // extParam is not owned; it outlives the parameter's use.
  CAudioWrapperVST3Parameter(CAudioExtParam* extParam, Steinberg::Vst::ParamID id);

  bool setNormalized(ParamValue v) override;
  ORV_REALTIME void storeNormalized(ParamValue v) noexcept;
  // False for a value that is not finite or is the one stored already.
  bool deferNormalized(ParamValue v) noexcept;
  // True once for each value deferNormalized left; the caller applies it.
  ORV_REALTIME bool takeDeferred() noexcept {
    return deferred.load(std::memory_order_relaxed) && deferred.exchange(false, std::memory_order_acq_rel);
  }
  // A value taken and not applied waits again.
  void redefer() noexcept;
  // Set (release) after each value deferNormalized or redefer leaves, so
  // that the audio thread looks at the parameters only when one waits.
  void setWaitingFlag(std::atomic<bool>* flag) noexcept { waitingFlag = flag; }
  ParamValue getValue() const noexcept { return value.load(std::memory_order_acquire); }

  void changed(Steinberg::int32 message = kChanged) override;
  // The ext param's display text of v.
  void toString(ParamValue v, Steinberg::Vst::String128 out) const override;
  // Always true: an unreadable text gives the ext param's default.
  bool fromString(const TChar* text, ParamValue& v) const override;

  CAudioExtParam* getExtParam() const noexcept { return extParam; }

  // A text in 8-bit form (each character's low byte), widened unit by unit
  // into out, at most size - 1 units and a terminating 0.
  static void copyText(const CString& text, TChar* out, Steinberg::int32 size) noexcept;

  OBJ_METHODS(CAudioWrapperVST3Parameter, Parameter)

private:
  CAudioExtParam* const extParam;
  std::atomic<ParamValue> value{0.0};
  std::atomic<bool> deferred{false};
  std::atomic<bool>* waitingFlag = nullptr;
};

} // namespace orv::vst
