#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CLevelMeterListenerOwner.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CParamGroupSelector;
class CUIParam;
class CValueList;

// The view base of level meters: a view that owns level-meter listeners and
// interface parameters. After every delivery it publishes the summary peak
// and level over the first listener's channels as the texts "sum-peak" and
// "sum-value" ("out-format", "-inf" below -222.1 dB; surround weights with
// "is-surround-combo"), can export one text per channel into a value list,
// keeps per-channel thresholds from "ui-param-threshold" and freezes its
// listeners on "freeze". Main thread only.
class CLevelMeterBase : public CView, public CLevelMeterListenerOwner, public CUIParamUpdateHandler {
public:
  static constexpr double kInfBelow = -222.1;

  CLevelMeterBase() noexcept = default;
  ~CLevelMeterBase() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  void detach() override;

  // Owner interface.
  [[nodiscard]] CError* levelsArrived() override { return meterLevelsArrived(); }
  bool isInverted() const override { return isInvertedAttr; }
  bool isMultibandDisplay() const override { return isMultibandAttr; }
  bool isRawData() const override { return isRawDataAttr; }
  bool isZerobase() const override { return isZerobaseAttr; }
  void channelGroupsChanged() override { updateThresholds(); }

  // Interface parameters.
  void uiParamRegistered(CUIParam* param) override { meterParamRegistered(param); }
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t, int32_t) override {
    return meterParamValuesChanged(param);
  }

  virtual void meterParamRegistered(CUIParam* param);
  [[nodiscard]] virtual CError* meterParamValuesChanged(CUIParam* param);
  // Export, then the summary texts.
  [[nodiscard]] virtual CError* meterLevelsArrived();
  virtual void updateThresholds();
  [[nodiscard]] virtual CError* attrAcceptSingleBand(CAttrValue& value);
  [[nodiscard]] virtual CError* onFreeze(CAttrMap& data);
  [[nodiscard]] virtual CError* onGroupChange();

  // "-inf" below -222.1, else outFormat of x (at most 31 characters) with a
  // negative zero's "-" dropped.
  CString formatLevel(double x) const;

  bool isInvertedAttr = false;
  bool isMultibandAttr = false;
  bool isThresholdInverse = false;
  bool hasThresholdBridge = false;
  bool isZerobaseAttr = false;
  CTarget<CParamGroupSelector*> groupSelector;
  int32_t currentThreshold = 0;
  CMap<int32_t, double> thresholds;
  double sumPeak = -300.0;
  double sumValue = -300.0;
  CUIParam* corrFreqsParam = nullptr;
  CTarget<CObject*> freezeSource;
  bool isExportPeaks = false;
  bool isRawDataAttr = false;
  bool isSurroundCombo = false;
  bool isAlwaysShowAllChannelsAttr = false;
  CString outFormat;
  CTarget<CValueList*> outValueList;
  CUIParam* showAllChannelsParam = nullptr;
  CUIParam* thresholdParam = nullptr;
  CUIParam* thresholdEnabledParam = nullptr;
  CValueList* channelNames = nullptr;

  static void registerEvents(CClassInfo* info);

private:
  // Reads the two combine words, then binds every listener child with its
  // index and the two lists (either may be null).
  [[nodiscard]] CError* initOwner(CValueList* channelList, CValueList* inChannelLabels);
  [[nodiscard]] CError* exportLevels();
  [[nodiscard]] CError* releaseFreezeSource();
};

} // namespace orv
