#pragma once

#include "pluginterfaces/vst/ivstcomponent.h"

namespace orv::vst {

// IComponent's state calls under names of their own. IComponent and
// IEditController both declare getState and setState with one signature,
// so one override in a class deriving from both would serve both
// interfaces; here the component's pair is final and calls
// saveComponentState and loadComponentState, and the controller keeps its
// own (CEditControllerBase). Both run a main-thread turn first.
class CComponentInterface : public Steinberg::Vst::IComponent {
public:
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final;

protected:
  virtual ~CComponentInterface() = default;
  // The host's state stream, never null here (a null stream answers
  // kInvalidArgument before these run).
  virtual Steinberg::tresult loadComponentState(Steinberg::IBStream* state) = 0;
  virtual Steinberg::tresult saveComponentState(Steinberg::IBStream* state) = 0;
};

} // namespace orv::vst
