#pragma once

#include <cstdint>

#include "Audio/CAudioVizCollector.h"
#include "Audio/CParamInterfaceBase.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/COwnedUpdateListener.h"
#include "Core/CString.h"

namespace orv {

class CAudioInterfaceDataProvider;
class CAudioParam;
class CError;

// Tag "audio:interface-base": the audio side's end of the parameter
// interface of an instance. Besides the core messages it carries what only
// an audio plug-in needs: the editors' subscriptions to visualisation
// sources (own ones, and those other instances export in shared slots) and
// the records, the names of the export slots, the instance's channel
// configuration and rate, and the import of the host's channel labels. It
// keeps the instance's one undo history, which the parameter registries
// name as their "param-undo", and turns the edit gestures of the editors'
// undo entries into the host's, through the data provider that the plug-in
// instance gives it. Without a provider it answers 1 channel, 1 group and
// 44,100 Hz. Main thread only.
class CAudioInterfaceBase : public CParamInterfaceBase {
public:
  static constexpr double kDefaultSampleRate = 44100.0;

  // One "listen-viz": an own source (slot -1) or a name in an export slot.
  struct CVizListenerRecord {
    CAudioInterfaceBase* owner = nullptr;
    int32_t slot = -1;
    int32_t listenerId = 0;
    CAudioVizCollector::CSourceEntry* source = nullptr;
    CString sourceName;
  };
  using CVizListenerMap = CMap<int32_t, CVizListenerRecord>;

  // The collector announced new slot names: every editor hears them.
  class CExportSlotNameListener : public COwnedUpdateListener<CAudioInterfaceBase> {
  public:
    ~CExportSlotNameListener() override { setNotifier(nullptr); }
    void update(const CUpdateRecord* record) override;
    static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
    static void operator delete(void* p) noexcept {
      if (p)
        COrvMemAllocator::free(p);
    }
  };

  CAudioInterfaceBase() noexcept = default;
  ~CAudioInterfaceBase() override;

  static CObject* create() { return new CAudioInterfaceBase(); }
  static void registerEvents(CClassInfo* info);

  // The core set-up, then the required "viz-collector", whose name
  // announcements it listens to.
  [[nodiscard]] CError* init() override;
  // Undoes every visualisation registration (the records stay until
  // destruction), then the core teardown.
  void deinit() override;

  // Not owned; null (the default) starts no host gesture.
  void setDataProvider(CAudioInterfaceDataProvider* provider) noexcept { dataProvider = provider; }
  CAudioInterfaceDataProvider* getDataProvider() const noexcept { return dataProvider; }
  CAudioVizCollector* getVizCollector() const noexcept { return vizCollector; }
  const CVizListenerMap& getVizListeners() const noexcept { return vizListeners; }
  int32_t getSampleRateSerial() const noexcept { return sampleRateSerial; }

  void onParamEditBegin(CAudioParam* param, int32_t group, int32_t element) override;
  void onParamEditEnd(CAudioParam* param, int32_t group, int32_t element) override;
  // An editor's connector left: its visualisation listeners go too.
  void endClient(int32_t channel) override;

  // --- message handlers
  [[nodiscard]] virtual CError* onListenViz();
  [[nodiscard]] virtual CError* onUnlistenViz();
  [[nodiscard]] virtual CError* onRequestVizData();
  [[nodiscard]] virtual CError* onRequestExportSlotNames();
  [[nodiscard]] virtual CError* onRequestInternalChannelCount();
  [[nodiscard]] virtual CError* onRequestGroupCount();
  [[nodiscard]] virtual CError* onRequestIOChannelCounts();
  [[nodiscard]] virtual CError* onRequestSampleRate();
  [[nodiscard]] virtual CError* onImportChannelLabels();

  // --- messages to editors (channel -1: every editor)
  void sendClearClient();
  void sendStartViz(int32_t channel);
  void sendStopViz(int32_t channel);
  void sendInternalChannelCount(int32_t channel);
  void sendGroupCount(int32_t channel);
  void sendIOChannelCounts(int32_t channel);
  // Numbers the message under the message mutex, so that serials leave in
  // increasing order whichever thread sets the rate.
  void sendSampleRate(int32_t channel);
  void sendExportSlotNames(int32_t channel);

private:
  // The collector's side of a record goes (the record stays).
  void unregister(CVizListenerRecord& record);
  // Reads the requesting channel, then calls send with it.
  [[nodiscard]] CError* answer(void (CAudioInterfaceBase::*send)(int32_t));
  void sendName(const char* name, int32_t channel);

  CAudioInterfaceDataProvider* dataProvider = nullptr;
  CAudioVizCollector* vizCollector = nullptr;
  CVizListenerMap vizListeners;
  CExportSlotNameListener* exportSlotListener = nullptr;
  int32_t sampleRateSerial = 0;
};

} // namespace orv
