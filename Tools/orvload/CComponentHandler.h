#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "CHostUnknown.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace orvload {

// The host's component and unit handler: records what the plug-in tells it
// (edits with their gestures, restarts, dirty state, program-list changes)
// and checks that gestures pair up: a performEdit outside its gesture or an
// endEdit without a beginEdit is a fault, noted in faults.
class CComponentHandler final
    : public CHostUnknown<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler2,
                          Steinberg::Vst::IUnitHandler> {
public:
  struct CEdit {
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;
  };

  // IComponentHandler
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
  // IComponentHandler2
  Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
  Steinberg::tresult PLUGIN_API startGroupEdit() override;
  Steinberg::tresult PLUGIN_API finishGroupEdit() override;
  // IUnitHandler
  Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
  Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                        Steinberg::int32 programIndex) override;

  // Gestures still open.
  int openGestures() const;
  // Prints each IComponentHandler call as one line ("performEdit ID VALUE",
  // "beginEdit ID", "endEdit ID", "restartComponent FLAGS") to out, flushed;
  // null prints nothing.
  void echoTo(std::ostream* out) noexcept { echo = out; }
  void clearRecords();

  std::vector<CEdit> edits;
  // Calls of beginEdit and endEdit, paired or not.
  int beginCalls = 0;
  int endCalls = 0;
  std::vector<Steinberg::int32> restarts;
  std::vector<std::pair<Steinberg::Vst::ProgramListID, Steinberg::int32>> programListChanges;
  std::vector<std::string> faults;
  int dirtyCalls = 0;

private:
  void print(const char* call, Steinberg::int64 number, const Steinberg::Vst::ParamValue* value = nullptr);

  std::map<Steinberg::Vst::ParamID, int> gestures;
  std::ostream* echo = nullptr;
};

} // namespace orvload
