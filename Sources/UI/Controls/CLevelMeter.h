#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CTarget.h"
#include "Other/CColor.h"
#include "Other/CImageLayerData.h"
#include "UI/CLevelMeterBase.h"
#include "UI/Controls/CLevelMeterSegment.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CKnob;
class CMinMax;
class CRuler;
class CUIParam;

// "ui:level-meter": one bar of lamps per display channel (or band), with
// peak markers, threshold lines and zone colours, or a decaying density
// display of where the levels have been. The lamp shapes and the bars are
// built at run time: each bar is drawn once with every lamp lit in its zone
// colour, and a frame only shows runs of it at opacities that say how lit
// the lamps are (unlit lamps at 10 %). Positions come from the scale of the
// "ruler-scale" ruler, whose span the meter sets from its lamp layout
// ("is-update-ruler-scale"). Mouse input goes to a "target-knob" while
// thresholds are shown. A meter whose "min-max" or "ruler-scale" does not
// resolve lays out and draws nothing. Main thread only; paint reads only
// the segment list.
//
// The source is split by concern: CLevelMeter.cpp (lifecycle, arrivals,
// density), CLevelMeterLayout.cpp (lamps, images, colours, rulers),
// CLevelMeterDraw.cpp (segments, painting) and CLevelMeterInput.cpp (mouse).
class CLevelMeter : public CLevelMeterBase {
public:
  struct CLampSpan {
    int32_t i0 = 0;
    double w0 = 0.0;
    int32_t i1 = 0;
    double w1 = 0.0;
  };

  CLevelMeter() noexcept = default;
  ~CLevelMeter() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  bool prepareDraw() override;
  void paint(const CPaintContext& context) override;

  [[nodiscard]] CError* onMouseEnter() override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* onMouseMove(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePress(CAttrMap& data) override;
  [[nodiscard]] CError* onMousePressR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseRelease(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseReleaseR(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseWheel(CAttrMap& data) override;
  [[nodiscard]] CError* onMouseXbuttonRelease(CAttrMap& data) override;

  void meterParamRegistered(CUIParam* param) override;
  [[nodiscard]] CError* meterParamValuesChanged(CUIParam* param) override;
  [[nodiscard]] CError* meterLevelsArrived() override;
  void levelData(int32_t listener, int32_t band, double time) override;
  void levelValue(int32_t listener, int32_t channel, double time) override;

  [[nodiscard]] virtual CError* attrDensityMode(CAttrValue& value);
  [[nodiscard]] virtual CError* attrFlat(CAttrValue& value);
  [[nodiscard]] virtual CError* onMinMaxUpdate();
  [[nodiscard]] virtual CError* onShowRulerChannels(CAttrMap& data);

  // --- layout (CLevelMeterLayout.cpp)
  void updateMinMax();
  [[nodiscard]] CError* updateLamps();
  int32_t updateBarWidths(double across);
  [[nodiscard]] CError* buildLampImages(int32_t thickness, int32_t length, int32_t variant);
  [[nodiscard]] CError* buildBarImages(int32_t variant);
  [[nodiscard]] CError* updateLampColors();
  int32_t getZoneColorIndex(int32_t zero, int32_t lamp) const noexcept;
  [[nodiscard]] CError* updateRuler();
  [[nodiscard]] CError* rebuild();

  // --- arrivals (CLevelMeter.cpp)
  void updateDensity(int32_t channel, bool present, double level);
  CLampSpan getLampSpan(double a, double b) const;
  void updatePeakTime(int32_t channel, double time);

  // --- drawing (CLevelMeterDraw.cpp)
  void getLampOrigin(int32_t channel, int32_t lamp, bool isAbsolute, int32_t& x, int32_t& y) const;
  void buildSegments();

  // --- input (CLevelMeterInput.cpp)
  CKnob* getTargetKnob() const;
  void moveCursorToThreshold();

  // The display channels: 1 when minimal, else the first listener's bands
  // (multiband) or channels.
  int32_t displayChannelCount() const noexcept;
  // Along the axis and across it, in window pixels.
  double alongSize() const noexcept;
  double acrossSize() const noexcept;
  int32_t lampLength() const noexcept { return isVertical ? lampImageHeight : lampImageWidth; }
  int32_t lampThickness() const noexcept { return isVertical ? lampImageWidth : lampImageHeight; }

  CArray<double> arrivalInterval;
  CArray<double> lastArrival;
  CArray<double> previousLevel;
  CArray<CArray<double>> histograms;
  CArray<CLevelMeterSegment> segments;
  CArray<int32_t> paintLayers;
  bool isAxisForward = true;
  bool isDensityMode = false;
  bool movedSinceLeftPress = false;
  bool movedSinceRightPress = false;
  bool isFlat = false;
  bool isHalfLampMargin = false;
  bool isMinimal = false;
  bool isRangeValid = false;
  bool isMirroredZones = false;
  bool isPeakShown = false;
  bool isUpdateRulerScale = false;
  bool isVertical = false;
  int32_t lampGridOffset = 0;
  CImageLayerData lampShapes[2];
  CArray<int32_t> extraPixel;
  CImageLayerData barImages[2];
  int32_t lampImageWidth = 0;
  int32_t lampImageHeight = 0;
  double paletteStamp = 0.0;
  CTarget<CMinMax*> minMax;
  double rangeMin = 0.0;
  double rangeSpan = -1.0;
  double zeroPosition = 0.0;
  double redPosition = 0.0;
  double yellowPosition = 0.0;
  int32_t lampCount = 1;
  double peakTime = 1.0;
  int32_t lastLampLength = 0;
  CTarget<CRuler*> rulerChannels;
  CTarget<CRuler*> rulerCorrFreqs;
  double rulerLabelSize = 0.0;
  CTarget<CRuler*> rulerScale;
  CColor tint;
  CUIParam* peakTimeParam = nullptr;
  CUIParam* zoneRedParam = nullptr;
  CUIParam* zoneYellowParam = nullptr;
  struct CLampColor {
    double c[3] = {0.0, 0.0, 0.0};
  };
  CArray<CLampColor> lampColors;
  double zoneRed = 0.0;
  double zoneYellow = 0.0;
  // The grey pixels of each lamp shape (0xAARRGGBB), rows top to bottom.
  CArray<uint32_t> lampPixels[2];
  int32_t lampPixelWidth[2] = {0, 0};
  int32_t lampPixelHeight[2] = {0, 0};

  // Colour-table entries.
  enum EColor : int32_t { kPeak = 0, kPeakRed = 1, kThreshold = 2, kZone1 = 3, kZone2 = 4, kZone3 = 5 };

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  void clearDensity();
  void clearAllListeners();
  CArray<double>& histogramOf(int32_t channel);

  // Drawing parts.
  void addChannelBar(int32_t k, bool present, int32_t source, double level);
  void addLevelBar(int32_t k, double level);
  void addLampRun(int32_t k, int32_t first, int32_t last, double intensity);
  void addPeakSegment(int32_t k, double peak);
  void addThresholdSegment(int32_t k);
  int32_t acrossOffset(int32_t k) const noexcept;
  // Forwards to the knob, with the fields first; null knob: nothing.
  template <class Call>
  [[nodiscard]] CError* forward(CAttrMap* data, bool withMove, bool withPress, Call call);
};

} // namespace orv
