#include "CComponentHandler.h"

namespace orvload {

using namespace Steinberg;

tresult PLUGIN_API CComponentHandler::beginEdit(Vst::ParamID id) {
  ++beginCalls;
  ++gestures[id];
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
  if (gestures[id] <= 0)
    faults.push_back("performEdit of " + std::to_string(id) + " outside beginEdit/endEdit");
  if (!(value >= 0.0 && value <= 1.0))
    faults.push_back("performEdit of " + std::to_string(id) + " with " + std::to_string(value));
  edits.push_back(CEdit{id, value});
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::endEdit(Vst::ParamID id) {
  ++endCalls;
  if (gestures[id] <= 0)
    faults.push_back("endEdit of " + std::to_string(id) + " without beginEdit");
  else
    --gestures[id];
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::restartComponent(int32 flags) {
  restarts.push_back(flags);
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::setDirty(TBool) {
  ++dirtyCalls;
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::requestOpenEditor(FIDString) {
  return kResultFalse;
}

tresult PLUGIN_API CComponentHandler::startGroupEdit() {
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::finishGroupEdit() {
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::notifyUnitSelection(Vst::UnitID) {
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::notifyProgramListChange(Vst::ProgramListID listId, int32 programIndex) {
  programListChanges.emplace_back(listId, programIndex);
  return kResultOk;
}

int CComponentHandler::openGestures() const {
  int open = 0;
  for (const auto& [id, count] : gestures)
    open += count;
  return open;
}

void CComponentHandler::clearRecords() {
  edits.clear();
  restarts.clear();
  programListChanges.clear();
  dirtyCalls = 0;
  beginCalls = 0;
  endCalls = 0;
}

} // namespace orvload
