#pragma once

#include <cstdint>

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"

namespace orv {

class CAudioInterfaceVizProcessor;
class CError;
class CInputStream;

// Tag "audio:interface-client": the editor side's end of the parameter
// interface of an audio plug-in. Besides the core client it subscribes the
// editor's meters to visualisation sources (ids of their own counter, with
// the client's channel in the upper 16 bits), asks for the records and the
// export slot names and hands them to the visualisation processor, and
// keeps what editor objects read of the instance: its channel counts, its
// rate and the names of the parameter groups. Until the answers arrive it
// holds 2 channels, 2 groups, no side-chain and 44,100 Hz. Main thread only.
class CAudioInterfaceClient : public CParamInterfaceClient {
public:
  struct CVizEntry {
    int32_t slot = -1;
    CString sourceName;
  };

  // Mirrors the group-names parameter into the client's fields.
  class CGroupNamesParamListener : public CParamInterfaceParamListener {
  public:
    [[nodiscard]] CError* onParamInfo(CInputStream& in) override;
    void onParamValue(const CAudioParamChange& change) override;
    CAudioInterfaceClient* owner = nullptr;
  };

  CAudioInterfaceClient() noexcept = default;
  ~CAudioInterfaceClient() override;

  static CObject* create() { return new CAudioInterfaceClient(); }
  static void registerEvents(CClassInfo* info);

  // The core set-up, the defaults, the four configuration requests, then
  // the subscription to "group-names-param" when it is set.
  [[nodiscard]] CError* init() override;
  // Every visualisation listening stops (the entries stay), then the core
  // teardown.
  void deinit() override;

  // The id of a new listening to source name in slot (-1: this instance).
  int32_t addVizListener(int32_t slot, const CString& name);
  // Nothing for an id that is not entered.
  void removeVizListener(int32_t id);
  void requestVizData(double rate);
  void requestExportSlotNames();
  void requestInternalChannelCount();
  void requestGroupCount();
  void requestIOChannelCounts();
  void requestSampleRate();

  // --- message handlers
  [[nodiscard]] virtual CError* onClearClient();
  [[nodiscard]] virtual CError* onStartViz();
  [[nodiscard]] virtual CError* onStopViz();
  [[nodiscard]] virtual CError* onUpdateInternalChannelCount();
  [[nodiscard]] virtual CError* onUpdateGroupCount();
  [[nodiscard]] virtual CError* onUpdateIOChannelCounts();
  [[nodiscard]] virtual CError* onUpdateSampleRate();
  [[nodiscard]] virtual CError* onVizData();
  [[nodiscard]] virtual CError* onExportSlotNames();
  [[nodiscard]] virtual CError* onImportChannelLabels();

  // Not owned; null drops visualisation messages.
  void setVizProcessor(CAudioInterfaceVizProcessor* processor) noexcept { vizProcessor = processor; }
  CAudioInterfaceVizProcessor* getVizProcessor() const noexcept { return vizProcessor; }
  const CMap<int32_t, CVizEntry>& getVizListeners() const noexcept { return vizListeners; }
  int32_t getInternalChannelCount() const noexcept { return internalChannelCount; }
  int32_t getGroupCount() const noexcept { return groupCount; }
  int32_t getInChannelCount() const noexcept { return inChannelCount; }
  int32_t getOutChannelCount() const noexcept { return outChannelCount; }
  int32_t getSidechainChannelCount() const noexcept { return sidechainChannelCount; }
  double getSampleRate() const noexcept { return sampleRate; }
  int32_t getSampleRateSerial() const noexcept { return sampleRateSerial; }
  const CAudioParamInfo* getGroupNamesInfo() const noexcept { return groupNamesInfo.get(); }
  const CAudioParamStorage& getGroupNamesValues() const noexcept { return groupNamesValues; }
  // The text of the group-names parameter for the group, else the group
  // number plus 1.
  CString getGroupName(int32_t group) const {
    return CAudioParamInfo::getElementText(groupNamesInfo.get(), groupNamesValues, group);
  }

private:
  // Raises the event of that name on this client for its listeners.
  [[nodiscard]] CError* raise(const char* name);

  int32_t vizListenerCounter = 0;
  CMap<int32_t, CVizEntry> vizListeners;
  CAudioInterfaceVizProcessor* vizProcessor = nullptr;
  int32_t internalChannelCount = 2;
  int32_t groupCount = 2;
  int32_t inChannelCount = 2;
  int32_t outChannelCount = 2;
  int32_t sidechainChannelCount = 0;
  double sampleRate = 44100.0;
  int32_t sampleRateSerial = 0;
  COwnedPtr<CAudioParamInfo> groupNamesInfo;
  CAudioParamStorage groupNamesValues;
  CGroupNamesParamListener groupNamesListener;
};

} // namespace orv
