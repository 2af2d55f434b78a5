#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CCheckedObject.h"

namespace orv {

class CError;
class CLevelMeterListener;
class CString;

// What a level-meter listener delivers its levels to, and the little state
// every owner shares: its listener children (a listener's index here is its
// owner index), the band it accepts, how listeners combine levels and peaks
// (kSum ... kRms) and a changed flag the concrete meter clears when it lays
// out again. Main thread only.
class CLevelMeterListenerOwner : public CCheckedObject {
public:
  enum ECombo : int32_t { kSum = 0, kMax = 1, kMin = 2, kAvg = 3, kRms = 4 };

  CLevelMeterListenerOwner() noexcept = default;
  CLevelMeterListenerOwner(const CLevelMeterListenerOwner&) = delete;
  CLevelMeterListenerOwner& operator=(const CLevelMeterListenerOwner&) = delete;
  virtual ~CLevelMeterListenerOwner() = default;

  [[nodiscard]] virtual CError* levelsArrived() { return nullptr; }
  // band -1: the band data were cleared.
  virtual void levelData(int32_t listener, int32_t band, double time) { (void)listener, (void)band, (void)time; }
  // channel -1: the channel data were cleared.
  virtual void levelValue(int32_t listener, int32_t channel, double time) {
    (void)listener, (void)channel, (void)time;
  }
  virtual void rawValue(int32_t listener, int32_t channel, double time, double level, double peak) {
    (void)listener, (void)channel, (void)time, (void)level, (void)peak;
  }
  virtual bool isInverted() const { return false; }
  virtual bool isMultibandDisplay() const { return false; }
  virtual bool isRawData() const { return false; }
  virtual bool getAlwaysShowAllChannels() const { return isAlwaysShowAllChannels; }
  virtual bool isZerobase() const { return false; }
  virtual void channelCountChanged(int32_t listener) { (void)listener; }
  virtual void channelGroupsChanged() {}

  // The word's code (kSum ... kRms), or -1 for any other text.
  static int32_t comboCode(const CString& word) noexcept;

  int32_t acceptSingleBand = -1;
  bool isAlwaysShowAllChannels = false;
  CArray<CLevelMeterListener*, 8> listeners;
  bool isLayoutChanged = true;
  int32_t comboMode = kSum;
  int32_t comboModePeak = kMax;
};

} // namespace orv
