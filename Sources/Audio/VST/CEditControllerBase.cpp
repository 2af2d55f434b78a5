#include "Audio/VST/CEditControllerBase.h"

#include <cmath>

#include "Platform/CMainLoop.h"

namespace orv::vst {

using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::tresult;

void CEditControllerBase::mainThreadTurn() noexcept {
  plat::CMainLoop::instance().runTurns();
}

tresult PLUGIN_API CEditControllerBase::setComponentState(Steinberg::IBStream*) {
  mainThreadTurn();
  return kResultOk;
}

tresult PLUGIN_API CEditControllerBase::setState(Steinberg::IBStream*) {
  mainThreadTurn();
  return kResultOk;
}

tresult PLUGIN_API CEditControllerBase::getState(Steinberg::IBStream*) {
  mainThreadTurn();
  return kResultOk;
}

int32 PLUGIN_API CEditControllerBase::getParameterCount() {
  mainThreadTurn();
  return EditController::getParameterCount();
}

tresult PLUGIN_API CEditControllerBase::getParameterInfo(int32 paramIndex, Steinberg::Vst::ParameterInfo& info) {
  mainThreadTurn();
  // The SDK's container throws std::out_of_range for an index past its end.
  if (paramIndex < 0 || paramIndex >= EditController::getParameterCount())
    return Steinberg::kResultFalse;
  return EditController::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API CEditControllerBase::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                              Steinberg::Vst::String128 string) {
  mainThreadTurn();
  return EditController::getParamStringByValue(id, valueNormalized, string);
}

tresult PLUGIN_API CEditControllerBase::getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                                              ParamValue& valueNormalized) {
  mainThreadTurn();
  return EditController::getParamValueByString(id, string, valueNormalized);
}

CEditControllerBase::ParamValue PLUGIN_API CEditControllerBase::normalizedParamToPlain(ParamID id,
                                                                                      ParamValue valueNormalized) {
  mainThreadTurn();
  return EditController::normalizedParamToPlain(id, valueNormalized);
}

CEditControllerBase::ParamValue PLUGIN_API CEditControllerBase::plainParamToNormalized(ParamID id,
                                                                                      ParamValue plainValue) {
  mainThreadTurn();
  return EditController::plainParamToNormalized(id, plainValue);
}

CEditControllerBase::ParamValue PLUGIN_API CEditControllerBase::getParamNormalized(ParamID id) {
  mainThreadTurn();
  return EditController::getParamNormalized(id);
}

tresult PLUGIN_API CEditControllerBase::setParamNormalized(ParamID id, ParamValue value) {
  mainThreadTurn();
  // The SDK's parameters would store a NaN (its clamp lets it through).
  if (!std::isfinite(value))
    return Steinberg::kResultFalse;
  return EditController::setParamNormalized(id, value);
}

tresult PLUGIN_API CEditControllerBase::setComponentHandler(Steinberg::Vst::IComponentHandler* handler) {
  mainThreadTurn();
  return EditController::setComponentHandler(handler);
}

Steinberg::IPlugView* PLUGIN_API CEditControllerBase::createView(Steinberg::FIDString name) {
  mainThreadTurn();
  return EditController::createView(name);
}

tresult PLUGIN_API CEditControllerBase::setKnobMode(Steinberg::Vst::KnobMode mode) {
  mainThreadTurn();
  return EditController::setKnobMode(mode);
}

tresult PLUGIN_API CEditControllerBase::openHelp(Steinberg::TBool onlyCheck) {
  mainThreadTurn();
  return EditController::openHelp(onlyCheck);
}

tresult PLUGIN_API CEditControllerBase::openAboutBox(Steinberg::TBool onlyCheck) {
  mainThreadTurn();
  return EditController::openAboutBox(onlyCheck);
}

tresult PLUGIN_API CEditControllerBase::connect(Steinberg::Vst::IConnectionPoint* other) {
  mainThreadTurn();
  return EditController::connect(other);
}

tresult PLUGIN_API CEditControllerBase::disconnect(Steinberg::Vst::IConnectionPoint* other) {
  mainThreadTurn();
  return EditController::disconnect(other);
}

tresult PLUGIN_API CEditControllerBase::notify(Steinberg::Vst::IMessage* message) {
  mainThreadTurn();
  return EditController::notify(message);
}

} // namespace orv::vst
