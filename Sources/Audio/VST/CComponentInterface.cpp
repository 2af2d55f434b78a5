#include "Audio/VST/CComponentInterface.h"

#include "Platform/CMainLoop.h"

namespace orv::vst {

Steinberg::tresult PLUGIN_API CComponentInterface::setState(Steinberg::IBStream* state) {
  plat::CMainLoop::instance().runTurns();
  return state == nullptr ? Steinberg::kInvalidArgument : loadComponentState(state);
}

Steinberg::tresult PLUGIN_API CComponentInterface::getState(Steinberg::IBStream* state) {
  plat::CMainLoop::instance().runTurns();
  return state == nullptr ? Steinberg::kInvalidArgument : saveComponentState(state);
}

} // namespace orv::vst
