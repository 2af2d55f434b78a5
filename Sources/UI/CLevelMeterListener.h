#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CVizListener.h"

namespace orv {

class CAudioVizData;
class CAudioVizDataMeter;
class CClassInfo;
class CError;
class CLevelMeterListenerOwner;
class CParamGroupSelector;
class CValueList;
class CVizExchange;

// "ui:level-meter-listener": turns the meter records of one visualisation
// name ("viz-name") into levels and peaks per displayed channel and per
// band for its parent, a level-meter listener owner. It keeps the latest
// peak and RMS value of each channel and band, combines them by the owner's
// modes, keeps them in decibels (linear when the owner wants raw data),
// marks what arrived as fresh and, with "inactive-timeout" above 0.01 s,
// expires what stopped arriving on an interval timer. A frozen listener
// ignores records and resets. Records with a channel or band index outside
// 0 to 255 are dropped. Main thread only.
class CLevelMeterListener : public CObject, public CVizListener {
public:
  static constexpr int32_t kMaxIndex = 256;
  static constexpr double kSilenceDb = -300.0;

  CLevelMeterListener() noexcept = default;
  ~CLevelMeterListener() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  void detach() override;

  virtual void resetLevels();
  // One meter record; records of other names or kinds are ignored.
  virtual void handleRecord(const CString& name, const CAudioVizData& record);
  [[nodiscard]] virtual CError* onAudioChannelsListUpdate();
  [[nodiscard]] virtual CError* onGroupPerChannelListUpdate();
  [[nodiscard]] virtual CError* onUpdateTimer();

  void onVizInactive() override { resetLevels(); }
  void onVizData(const CString& slot, const CAudioVizData& record) override { handleRecord(slot, record); }

  // Called once by the owner's initialisation.
  void bindOwner(int32_t index, CValueList* channels, CValueList* inLabels);
  // The channel's combined peak or level in dB; false (and silence) for a
  // channel that is not fresh or does not exist.
  bool getLevelDb(int32_t channel, bool isPeak, double& out) const;
  bool combineChannel(int32_t channel, double& peak, double& level) const;
  bool combineBand(int32_t band, double& peak, double& level) const;
  bool setChannelCount(int32_t n);
  void setBandCount(int32_t n, bool impose);
  // Band values back to the floor, band arrays of the channels emptied;
  // counts, channel flags and dB values stay; the owner is not told.
  void clearLevels();
  void setFrozen(bool frozen);

  int32_t channelCount() const noexcept { return channelLevelDb.count(); }
  int32_t bandCount() const noexcept { return bandLevel.count(); }
  CLevelMeterListenerOwner* getOwner() const noexcept { return owner; }
  // Seconds of the monotonic clock the interval timers use.
  static double nowSeconds() noexcept;

  CValueList* channelList = nullptr;
  CValueList* inChannelLabels = nullptr;
  CArray<uint8_t> bandFresh;
  CArray<double> bandTime;
  CArray<double> bandPeak;
  CArray<double> bandLevel;
  CArray<uint8_t> channelFresh;
  CArray<double> channelTime;
  CArray<CArray<double>> channelBandPeaks;
  CArray<CArray<double>> channelBandLevels;
  double floorValue = 0.0;
  CArray<int32_t> groupPerChannel;
  CTarget<CValueList*> groupPerChannelList;
  double inactiveTimeout = 0.0;
  int32_t initBandCount = 0;
  CArray<uint8_t> bandDirty;
  bool isFrozen = false;
  bool isIgnoreAllChannelMeters = false;
  bool isBandCountFixed = false;
  bool isRawMode = false;
  int32_t ownerIndex = -1;
  CLevelMeterListenerOwner* owner = nullptr;
  CTarget<CParamGroupSelector*> groupSelector;
  CArray<double> channelPeakDb;
  CObject* timer = nullptr;
  CArray<double> channelLevelDb;
  CTarget<CVizExchange*> vizExchange;
  CString vizName;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // Combines values by a mode of the owner; false with floorValue when
  // there are none.
  bool combine(int32_t mode, const double* values, int32_t count, double& out) const;
  void updateDirtyBands(double time);
  void tellArrived();
  // The active group of the group selector, or -1 without one.
  int32_t activeGroup();
  // The displayed channel of internal channel c among n, or -1.
  int32_t displayedChannel(int32_t c, int32_t n) const;
  void subscribeList(CValueList* list);
};

} // namespace orv
