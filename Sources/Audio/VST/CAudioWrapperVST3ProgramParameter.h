#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace orv {
class CAudioParamRegistry;
class CAudioWrapper;
} // namespace orv

namespace orv::vst {

// The program list of an instance as one VST3 list parameter: value v
// stands for the preset round(v x (count - 1)) of the master registry's
// factory presets (count fixed at construction); the host choosing a value
// selects that preset, with the instance as the selection's originator (so
// the instance does not report the change back). With a single preset the
// step count is 0 and every value means preset 0. Main thread only.
class CAudioWrapperVST3ProgramParameter : public Steinberg::Vst::Parameter {
public:
  using ParamValue = Steinberg::Vst::ParamValue;

  // registry and originator are not owned.
  CAudioWrapperVST3ProgramParameter(CAudioParamRegistry* registry, CAudioWrapper* originator,
                                    Steinberg::Vst::ParamID id);

  void changed(Steinberg::int32 message = kChanged) override;
  // The preset's own name (after the first ":"), or empty out of range.
  void toString(ParamValue v, Steinberg::Vst::String128 out) const override;
  // Programs are not chosen by text.
  bool fromString(const Steinberg::Vst::TChar* text, ParamValue& v) const override;
  ParamValue toPlain(ParamValue v) const override;
  ParamValue toNormalized(ParamValue plain) const override;

  // The stored value without selecting anything (the plug-in changed its
  // program itself).
  void storeNormalized(ParamValue v) noexcept { valueNormalized = v; }
  Steinberg::int32 getPresetCount() const noexcept { return presetCount; }
  // The preset index a value stands for.
  Steinberg::int32 indexOf(ParamValue v) const noexcept;

  OBJ_METHODS(CAudioWrapperVST3ProgramParameter, Parameter)

private:
  CAudioParamRegistry* const registry;
  CAudioWrapper* const originator;
  const Steinberg::int32 presetCount;
};

} // namespace orv::vst
