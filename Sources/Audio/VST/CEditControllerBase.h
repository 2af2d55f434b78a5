#pragma once

#include "public.sdk/source/vst/vsteditcontroller.h"

namespace orv::vst {

// The edit-controller side of our plug-ins: the SDK's EditController (its
// parameter container and the component handler's gestures) with three
// changes.
// - Every entry runs a main-thread turn first (mainThreadTurn): on Linux a
//   host offers its run loop only while an editor is attached, so work that
//   the audio thread flagged, or that was posted meanwhile, runs at the next
//   host call on the main thread. A subclass that overrides an entry calls
//   mainThreadTurn() first as well.
// - The controller's own state calls (getState, setState,
//   setComponentState) carry nothing and answer kResultOk: in a single
//   component the component's state is the only state, and a host that
//   restores both would otherwise apply it twice.
// - setParamNormalized refuses a value that is not finite (kResultFalse)
//   and changes nothing; the SDK's clamp lets a NaN through.
// The SDK's global update handler is never installed (EditControllerEx1
// would install it): Parameter::setNormalized would call into it.
class CEditControllerBase : public Steinberg::Vst::EditController {
public:
  using tresult = Steinberg::tresult;
  using ParamID = Steinberg::Vst::ParamID;
  using ParamValue = Steinberg::Vst::ParamValue;

  // IEditController
  tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                           Steinberg::Vst::String128 string) override;
  tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                           ParamValue& valueNormalized) override;
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
  tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  // IEditController2
  tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode mode) override;
  tresult PLUGIN_API openHelp(Steinberg::TBool onlyCheck) override;
  tresult PLUGIN_API openAboutBox(Steinberg::TBool onlyCheck) override;
  // IConnectionPoint
  tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
  tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
  tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

protected:
  // Runs the main loop's pending turn when one is flagged and the caller is
  // the host's main thread; otherwise one atomic load.
  static void mainThreadTurn() noexcept;
};

} // namespace orv::vst
