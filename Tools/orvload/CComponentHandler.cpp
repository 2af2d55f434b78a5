#include "CComponentHandler.h"

#include <cstdio>

namespace orvload {

using namespace Steinberg;

void CComponentHandler::print(const char* call, int64 number, const Vst::ParamValue* value) {
  if (echo == nullptr)
    return;
  char line[96];
  if (value != nullptr)
    std::snprintf(line, sizeof line, "%s %lld %.17g\n", call, static_cast<long long>(number), *value);
  else
    std::snprintf(line, sizeof line, "%s %lld\n", call, static_cast<long long>(number));
  *echo << line << std::flush;
}

tresult PLUGIN_API CComponentHandler::beginEdit(Vst::ParamID id) {
  print("beginEdit", id);
  ++beginCalls;
  ++gestures[id];
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
  print("performEdit", id, &value);
  if (gestures[id] <= 0)
    faults.push_back("performEdit of " + std::to_string(id) + " outside beginEdit/endEdit");
  if (!(value >= 0.0 && value <= 1.0))
    faults.push_back("performEdit of " + std::to_string(id) + " with " + std::to_string(value));
  edits.push_back(CEdit{id, value});
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::endEdit(Vst::ParamID id) {
  print("endEdit", id);
  ++endCalls;
  if (gestures[id] <= 0)
    faults.push_back("endEdit of " + std::to_string(id) + " without beginEdit");
  else
    --gestures[id];
  return kResultOk;
}

tresult PLUGIN_API CComponentHandler::restartComponent(int32 flags) {
  print("restartComponent", flags);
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
