// The level meter: the lamp layout and the ruler's span, the bar widths,
// the zone colours, the lamp shape's pixels, the drawing list (lamp runs,
// peak markers, threshold lines), the density display on arrival times,
// the range and the axis, and the mouse handlers with and without a knob.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioVizDataMeter.h"
#include "Core/CAttrMap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CLevelMeterListener.h"
#include "UI/AttrReaders.h"
#include "UI/CMinMax.h"
#include "Core/CError.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"

namespace orv {
namespace {

using test::errorLines;
using Attrs = test::CViewTestTree::Attrs;
using Lines = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("meter"));

const std::vector<std::string> kColors = {"LevelMeter",          "LevelMeterPeak",  "LevelMeterPeakRed",
                                          "LevelMeterThreshold", "LevelMeterZone1", "LevelMeterZone2",
                                          "LevelMeterZone3",     "RulerLabel"};

// A meter of length x thickness pixels (at the window scale) in a box with
// its decibel ruler below, one listener with `channels` channels.
struct CMeterRig {
  CMeterRig(double length, double thickness, const Attrs& extra = {}, int32_t channels = 1, double scale = 1.0,
            double min = -60, double max = 6, bool layoutMayFail = false)
      : tree(kColors), mayFail(layoutMayFail) {
    tree.window->getArea().setScale(scale, scale);
    tree.place(tree.window, {0, 0, 400 * scale, 200 * scale});
    range = tree.add<CMinMax>(tree.ui, "ui:min-max", "range",
                              {{"min", std::to_string(min)}, {"max", std::to_string(max)}, {"scale-power", "1"}});
    box = tree.add(tree.window, "ui:view", "out",
                   {{"placement", "overlay"},
                    {"outer-border", "L20 T10"},
                    {"width", std::to_string(length / scale)},
                    {"height", std::to_string(thickness / scale + 30)}});
    Attrs attrs = {{"placement", "top"},
                   {"height", std::to_string(thickness / scale)},
                   {"color", "LevelMeter"},
                   {"min-max", "ui.range"},
                   {"ruler-scale", "^.ruler"},
                   {"lamp-size", "4"},
                   {"zone-yellow", "-12"},
                   {"zone-red", "0"},
                   {"is-peak-shown", "1"},
                   {"is-update-ruler-scale", "1"},
                   {"combo-mode", "sum"},
                   {"combo-mode-peak", "max"},
                   {"out-format", "%0.1f"}};
    for (const auto& [name, value] : extra) {
      bool replaced = false;
      for (auto& a : attrs)
        if (a.first == name) {
          a.second = value;
          replaced = true;
        }
      if (!replaced)
        attrs.emplace_back(name, value);
    }
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(box->addChild(made, CString("ui:level-meter"), CString("meter"), false)), Lines{});
    meter = dynamic_cast<CLevelMeter*>(made);
    if (meter == nullptr)
      return;
    for (const auto& [name, value] : attrs)
      EXPECT_EQ(errorLines(meter->setAttrStringFromDataSet(CString(name.c_str()), CString(value.c_str()), false)),
                Lines{});
    EXPECT_EQ(errorLines(meter->init()), Lines{});
    EXPECT_EQ(errorLines(meter->postInit()), Lines{});
    listener = tree.add<CLevelMeterListener>(meter, "ui:level-meter-listener", "listener", {{"viz-name", "out"}});
    EXPECT_EQ(errorLines(meter->initChilds()), Lines{});
    if (listener != nullptr)
      listener->setChannelCount(channels);
    ruler = tree.add<CRuler>(box, "ui:ruler", "ruler",
                             {{"placement", "bottom"},
                              {"ruler-size", "30"},
                              {"hairline-lengths", "4 5 6 8"},
                              {"min-max", "ui.range"},
                              {"ruled-view", "^.meter"}});
    layout();
  }
  void layout() {
    layoutErrors = errorLines(tree.window->updateLayout());
    if (!mayFail)
      EXPECT_EQ(layoutErrors, Lines{});
    if (meter != nullptr)
      meter->prepareDraw();
  }
  // Channel c fresh at level and peak (dB).
  void set(int32_t c, double level, double peak) {
    listener->channelFresh[c] = 1;
    listener->channelLevelDb[c] = level;
    listener->channelPeakDb[c] = peak;
  }
  // The value whose lamp position (getLampSpan's f) is f on a plain meter.
  double valueAtLamp(double f) const {
    const double p = (f + 0.5) * meter->lampLength();
    return range->minValue + (range->maxValue - range->minValue) * p / ruler->scale.maxPos;
  }
  // The opacity of the lamp run over lamp i of bar 0, or -1 without one.
  double lampOpacity(int32_t i) const {
    const double x = (i + 0.5) * meter->lampLength();
    for (const CLevelMeterSegment& s : meter->segments)
      if (s.hasRect && s.image != nullptr && x >= s.rectX && x < s.rectX + s.rectWidth && s.rectY < 0.5)
        return s.opacity;
    return -1.0;
  }
  int32_t count(bool withRect, bool withImage) const {
    int32_t n = 0;
    for (const CLevelMeterSegment& s : meter->segments)
      n += s.hasRect == withRect && (s.image != nullptr) == withImage;
    return n;
  }

  test::CViewTestTree tree;
  bool mayFail = false;
  Lines layoutErrors;
  CMinMax* range = nullptr;
  CView* box = nullptr;
  CLevelMeter* meter = nullptr;
  CLevelMeterListener* listener = nullptr;
  CRuler* ruler = nullptr;
};

// A knob that writes down the events a meter forwards, with the meter's
// fields; its "mouse-move" fails while failMove is set.
class CProbeKnob : public CKnob {
public:
  static CObject* create() { return new CProbeKnob(); }
  static void registerEvents(CClassInfo* info) { CKnob::registerEvents(info); }
  CError* onMouseEnter() override { return note("enter", nullptr); }
  CError* onMouseExit() override { return note("exit", nullptr); }
  CError* onMouseMove(CAttrMap& d) override {
    if (failMove)
      return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTest_knob_Fail Knob failed.");
    return note("move", &d);
  }
  CError* onMousePress(CAttrMap& d) override { return note("press", &d); }
  CError* onMousePressR(CAttrMap& d) override { return note("press-r", &d); }
  CError* onMouseRelease(CAttrMap& d) override { return note("release", &d); }
  CError* onMouseReleaseR(CAttrMap& d) override { return note("release-r", &d); }
  CError* onMouseWheel(CAttrMap& d) override { return note("wheel", &d); }
  CError* note(const char* what, CAttrMap* d) {
    std::string line = what;
    for (const char* field : {"is-from-level-meter", "is-level-meter-inverse", "is-level-meter-vertical"})
      if (d != nullptr && d->findValue(field) != nullptr)
        line += std::string(" ") + field + "=" + (readEventBool(*d, field) ? "1" : "0");
    heard.push_back(line);
    return nullptr;
  }
  Lines heard;
  bool failMove = false;
};

class CLevelMeterTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:knob", &CProbeKnob::create, &CProbeKnob::registerEvents},
        {"ui:min-max", &CMinMax::create, &CMinMax::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
  }
};

TEST_F(CLevelMeterTest, LampsFillTheLengthAndTheRulerEndsWithTheLastWholeLamp) {
  const struct {
    double length;
    Attrs attrs;
    int32_t lamps;
    int32_t lastLamp;
    int32_t gridOffset;
    double maxPos;
    double endPos;
  } cases[] = {
      {200, {}, 50, 0, 0, 199, 0},
      {202, {}, 51, 2, 0, 199, 0},
      {201, {}, 51, 1, 0, 199, 0},
      {203, {}, 51, 0, 0, 202, 0},
      {101, {{"is-zerobase", "1"}}, 25, 0, 1, 99, 0},
      {100, {{"is-zerobase", "1"}, {"is-flat", "1"}}, 99, 0, 0, 99, 1},
      {101, {{"is-zerobase", "1"}, {"is-flat", "1"}}, 101, 0, 0, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.attrs.empty() ? "" : " " + c.attrs.back().first));
    CMeterRig r(c.length, 14, c.attrs);
    ASSERT_NE(r.meter, nullptr);
    EXPECT_EQ(r.meter->lampCount, c.lamps);
    EXPECT_EQ(r.meter->lastLampLength, c.lastLamp);
    EXPECT_EQ(r.meter->lampGridOffset, c.gridOffset);
    EXPECT_DOUBLE_EQ(r.ruler->scale.maxPos, c.maxPos);
    EXPECT_DOUBLE_EQ(r.ruler->scale.endPos, c.endPos);
    EXPECT_TRUE(r.ruler->isRangeExternal);
  }
}

TEST_F(CLevelMeterTest, TheLampLengthFollowsTheScaleAndMustBeAPixel) {
  CMeterRig twice(400, 28, {}, 1, 2.0);
  ASSERT_NE(twice.meter, nullptr);
  EXPECT_EQ(twice.meter->lampLength(), 8);
  EXPECT_EQ(twice.meter->lampCount, 50);
  // The error reaches the layout that asked for the lamps.
  CMeterRig tiny(200, 14, {{"lamp-size", "0.3"}}, 1, 1.0, -60, 6, true);
  ASSERT_NE(tiny.meter, nullptr);
  ASSERT_FALSE(tiny.layoutErrors.empty());
  EXPECT_EQ(tiny.layoutErrors[0], "Invalid lamp height.");
  EXPECT_FALSE(tiny.meter->prepareDraw());
  const int32_t before = tiny.meter->lampCount;
  const Lines lines = errorLines(tiny.meter->updateLamps());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Invalid lamp height.");
  EXPECT_EQ(tiny.meter->lampCount, before);
}

TEST_F(CLevelMeterTest, BarsShareTheWidthWithTheRoundingPixelsOnTheirOwnBars) {
  const struct {
    bool halfMargin;
    int32_t thickness;
    std::vector<int32_t> extra;
  } cases[] = {{false, 7, {1, 0}}, {true, 11, {0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.halfMargin);
    CMeterRig r(200, 15, {{"is-half-lamp-margin", c.halfMargin ? "1" : "0"}}, 2);
    ASSERT_NE(r.meter, nullptr);
    EXPECT_EQ(r.meter->updateBarWidths(15), c.thickness);
    EXPECT_EQ(std::vector<int32_t>(r.meter->extraPixel.begin(), r.meter->extraPixel.end()), c.extra);
  }
}

TEST_F(CLevelMeterTest, LampColoursRunThroughTheZonesOnASquareLaw) {
  CMeterRig r(44, 7, {{"zone-red", "10"}, {"zone-yellow", "8"}}, 1, 1.0, 0, 10);
  ASSERT_NE(r.meter, nullptr);
  ASSERT_EQ(r.meter->lampCount, 11);
  r.tree.ramp("LevelMeterZone1")->setLinear(0, 200, 0);
  r.tree.ramp("LevelMeterZone2")->setLinear(240, 200, 40);
  r.tree.ramp("LevelMeterZone3")->setLinear(230, 40, 30);
  ASSERT_EQ(errorLines(r.meter->updateLampColors()), Lines{});
  EXPECT_DOUBLE_EQ(r.meter->redPosition, 1.0);
  EXPECT_DOUBLE_EQ(r.meter->yellowPosition, 0.8);
  const double z[3][3] = {{0, 200, 0}, {240, 200, 40}, {230, 40, 30}};
  auto between = [&](int a, double f, int i) { return (z[a][i] + (z[a + 1][i] - z[a][i]) * f) / 255; };
  const struct {
    int32_t lamp;
    int zone;
    double fraction;
  } cases[] = {{0, 0, 0.0}, {7, 0, 2 * 0.875 * 0.875 / 2}, {8, 1, 0.0}, {9, 1, 0.25}, {10, 1, 1.0}};
  for (const auto& c : cases)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(r.meter->lampColors[c.lamp].c[i], between(c.zone, c.fraction, i), 1e-12) << c.lamp << " " << i;
  // One lamp takes the first zone's colour, and its bar is still built.
  CMeterRig one(4, 7);
  ASSERT_NE(one.meter, nullptr);
  ASSERT_EQ(one.meter->lampCount, 1);
  one.tree.ramp("LevelMeterZone1")->setLinear(0, 200, 0);
  ASSERT_EQ(errorLines(one.meter->updateLampColors()), Lines{});
  ASSERT_EQ(one.meter->lampColors.count(), 1);
  EXPECT_NEAR(one.meter->lampColors[0].c[1], 200.0 / 255, 1e-12);
  EXPECT_EQ(one.meter->barImages[0].width, 4);
  EXPECT_EQ(one.meter->barImages[0].height, 7);
}

TEST_F(CLevelMeterTest, APlainLampIsShadedTowardItsSeparator) {
  CMeterRig r(200, 7);
  ASSERT_NE(r.meter, nullptr);
  ASSERT_EQ(r.meter->lampPixelWidth[0], 4);
  ASSERT_EQ(r.meter->lampPixelHeight[0], 7);
  const CArray<uint32_t>& px = r.meter->lampPixels[0];
  auto grey = [&](int32_t x, int32_t y) { return int(px[y * 4 + x] & 0xFF); };
  const int inner[3] = {255, 224, 192};
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 3; ++x)
      EXPECT_EQ(grey(x, y), (y == 0 || y == 6) ? 160 : inner[x]) << x << " " << y;
    EXPECT_EQ(grey(3, y), 100) << y;
  }
  // The thicker variant is one row taller.
  EXPECT_EQ(r.meter->lampPixelHeight[1], 8);
}

TEST_F(CLevelMeterTest, LampRunsLightTheLampsUpToTheLevel) {
  const struct {
    double position;
    std::vector<double> opacities;  // lamps 0 to 4
  } cases[] = {{2.0, {1, 1, 1, 0.1, 0.1}}, {2.3, {1, 1, 1, 0.37, 0.1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    CMeterRig r(200, 14);
    ASSERT_NE(r.meter, nullptr);
    r.set(0, r.valueAtLamp(c.position), -300);
    ASSERT_TRUE(r.meter->prepareDraw());
    for (int32_t i = 0; i < 5; ++i)
      EXPECT_NEAR(r.lampOpacity(i), c.opacities[size_t(i)], 1e-9) << i;
    EXPECT_NEAR(r.lampOpacity(49), 0.1, 1e-9);
  }
}

TEST_F(CLevelMeterTest, PeakMarkersStayInsideTheMeterAndTurnRedFromTheRedZone) {
  CMeterRig r(200, 14);
  ASSERT_NE(r.meter, nullptr);
  const CIntRect m = r.meter->getArea().getPixelRect();
  const struct {
    double peak;
    int32_t column;
    int32_t color;
  } cases[] = {{6.0, 196, CLevelMeter::kPeakRed}, {0.0, 179, CLevelMeter::kPeakRed},
               {-60.0, -2, CLevelMeter::kPeak}, {-6.0, 161, CLevelMeter::kPeak}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    r.set(0, -30, c.peak);
    ASSERT_TRUE(r.meter->prepareDraw());
    ASSERT_EQ(r.count(false, true), 1);
    for (const CLevelMeterSegment& s : r.meter->segments)
      if (!s.hasRect) {
        EXPECT_EQ(s.imageX - m.x, c.column);
        EXPECT_EQ(s.color, r.meter->getColor(c.color));
        EXPECT_EQ(s.image, &r.meter->lampShapes[0]);
      }
  }
}

TEST_F(CLevelMeterTest, AChannelWithoutASourceShowsOnlyItsThresholdLine) {
  CMeterRig r(200, 14, {{"threshold-bridge", "ui.none"}}, 2);
  ASSERT_NE(r.meter, nullptr);
  r.listener->groupPerChannel.add(0);
  r.listener->groupPerChannel.add(1);
  r.meter->thresholds[0] = -20;
  r.meter->thresholds[1] = -10;
  r.set(0, -30, -20);
  ASSERT_TRUE(r.meter->prepareDraw());
  // Channel 0: its lamp runs (the one below lamp 0 is empty) and a
  // marker; channel 1: only its line.
  EXPECT_EQ(r.count(true, true), 4);
  EXPECT_EQ(r.count(false, true), 1);
  ASSERT_EQ(r.count(true, false), 2);
  const CLevelMeterSegment& line = r.meter->segments.last();
  EXPECT_EQ(line.rectY, 7);
  EXPECT_EQ(line.rectWidth, 2);
  // Of the same group, the fresh channel stands in.
  r.listener->groupPerChannel[1] = 0;
  ASSERT_TRUE(r.meter->prepareDraw());
  EXPECT_EQ(r.count(true, true), 8);
  EXPECT_EQ(r.count(false, true), 2);
}

TEST_F(CLevelMeterTest, AThresholdLineIsThreePixelsThickAtScaleTwo) {
  CMeterRig r(400, 28, {{"threshold-bridge", "ui.none"}}, 1, 2.0);
  ASSERT_NE(r.meter, nullptr);
  r.meter->thresholds[0] = -27;
  ASSERT_TRUE(r.meter->prepareDraw());
  ASSERT_EQ(r.count(true, false), 1);
  const CLevelMeterSegment& line = r.meter->segments.last();
  EXPECT_EQ(line.rectWidth, 3);
  EXPECT_EQ(line.rectHeight, 28);
  EXPECT_NEAR(line.rectX, 399.0 / 2 - 1, 1e-9);
}

TEST_F(CLevelMeterTest, AMinimalMeterShowsTheSummaryInOneBarAcrossTheWidth) {
  CMeterRig r(200, 14, {{"is-minimal", "1"}}, 2);
  ASSERT_NE(r.meter, nullptr);
  r.meter->sumValue = r.valueAtLamp(10);
  r.meter->sumPeak = -6;
  r.set(1, -300, -300);
  ASSERT_TRUE(r.meter->prepareDraw());
  EXPECT_EQ(r.meter->lampThickness(), 14);
  EXPECT_NEAR(r.lampOpacity(10), 1.0, 1e-9);
  EXPECT_NEAR(r.lampOpacity(11), 0.1, 1e-9);
  EXPECT_EQ(r.count(false, true), 1);
  for (const CLevelMeterSegment& s : r.meter->segments)
    EXPECT_EQ(s.rectHeight, s.hasRect ? 14 : 0);
}

TEST_F(CLevelMeterTest, ADisabledParentDimsTheLampsButNotTheMarkers) {
  CMeterRig r(200, 14);
  ASSERT_NE(r.meter, nullptr);
  ASSERT_EQ(errorLines(r.box->setDisabled(true)), Lines{});
  ASSERT_TRUE(r.meter->isEffectivelyDisabled());
  r.set(0, r.valueAtLamp(5), -6);
  ASSERT_TRUE(r.meter->prepareDraw());
  EXPECT_NEAR(r.lampOpacity(0), 0.25, 1e-9);
  EXPECT_NEAR(r.lampOpacity(40), 0.025, 1e-9);
  for (const CLevelMeterSegment& s : r.meter->segments)
    if (!s.hasRect)
      EXPECT_EQ(s.opacity, 1.0);
}

TEST_F(CLevelMeterTest, DensityBinsAddAfterTheSecondArrivalAndDecayWithThePeakTime) {
  const struct {
    bool flat;
    double from;
    double to;
    std::vector<std::pair<int32_t, double>> bins;  // bin, weight of k
  } cases[] = {{false, 2.3, 2.3, {{2, 0.7}, {3, 0.3}}}, {true, 2.3, 4.6, {{3, 0.7}, {4, 1.0}, {5, 0.6}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flat);
    CMeterRig r(200, 14, {{"is-density-mode", "1"}, {"is-flat", c.flat ? "1" : "0"}}, 1, 1.0, 0, 199);
    ASSERT_NE(r.meter, nullptr);
    ASSERT_TRUE(r.meter->isDensityMode);
    ASSERT_EQ(r.meter->isFlat, c.flat);
    // Flat lamps are one pixel: their positions are the values.
    auto value = [&](double f) { return c.flat ? f : r.valueAtLamp(f); };
    const double t = r.meter->peakTime;
    EXPECT_EQ(t, 1.0);
    r.set(0, value(c.from), 0);
    r.meter->levelValue(0, 0, 10.0);
    r.meter->levelValue(0, 0, 10.5);
    for (double b : r.meter->histograms[0])
      EXPECT_EQ(b, 0.0);
    r.set(0, value(c.to), 0);
    r.meter->levelValue(0, 0, 11.0);
    // The interval of the two arrivals before it: 0.5 s.
    const double k = 0.5 * (c.flat ? 12 : 9) / std::sqrt(t);
    const CArray<double>& bins = r.meter->histograms[0];
    double total = 0.0;
    for (const auto& [bin, w] : c.bins) {
      EXPECT_NEAR(bins[bin], w * k, 1e-9) << bin;
      total += w * k;
    }
    double sum = 0.0;
    for (double b : bins)
      sum += b;
    EXPECT_NEAR(sum, total, 1e-9);
    // The next arrival decays every bin by 10^(-dt / T) first.
    r.listener->channelFresh[0] = 0;
    r.meter->levelValue(0, 0, 11.5);
    EXPECT_NEAR(r.meter->histograms[0][c.bins[0].first], c.bins[0].second * k * std::pow(10.0, -0.5), 1e-9);
  }
}

TEST_F(CLevelMeterTest, InDensityModeTheShortenedLastLampIsNeverDrawn) {
  CMeterRig r(202, 14, {{"is-density-mode", "1"}});
  ASSERT_NE(r.meter, nullptr);
  ASSERT_EQ(r.meter->lastLampLength, 2);
  r.set(0, -30, -30);
  ASSERT_TRUE(r.meter->prepareDraw());
  double end = 0.0;
  for (const CLevelMeterSegment& s : r.meter->segments)
    if (s.hasRect)
      end = std::max(end, s.rectX + s.rectWidth);
  EXPECT_DOUBLE_EQ(end, 200);
}

TEST_F(CLevelMeterTest, SettingFlatTwiceResetsTheListenersOnce) {
  CMeterRig r(200, 14);
  ASSERT_NE(r.meter, nullptr);
  CAudioVizDataMeter m;
  m.averageLevel = m.peakLevel = 0.5;
  r.listener->onVizData(CString("out"), m);
  ASSERT_EQ(r.listener->channelBandLevels[0].count(), 1);
  ASSERT_EQ(errorLines(r.meter->setAttrString(CString("is-flat"), CString("1"), true)), Lines{});
  EXPECT_EQ(r.listener->channelBandLevels[0].count(), 0);
  r.listener->onVizData(CString("out"), m);
  ASSERT_EQ(errorLines(r.meter->setAttrString(CString("is-flat"), CString("1"), true)), Lines{});
  EXPECT_EQ(r.listener->channelBandLevels[0].count(), 1);
  EXPECT_TRUE(r.meter->isLayoutChanged);
}

TEST_F(CLevelMeterTest, AnEmptyRangeDrawsNothing) {
  CMeterRig r(200, 14, {}, 1, 1.0, 5, 5);
  ASSERT_NE(r.meter, nullptr);
  r.set(0, 5, 5);
  EXPECT_FALSE(r.meter->prepareDraw());
  EXPECT_FALSE(r.meter->isRangeValid);
  EXPECT_EQ(r.meter->rangeSpan, -1);
  EXPECT_EQ(r.meter->zeroPosition, -1e-4);
  EXPECT_TRUE(r.meter->segments.isEmpty());
}

TEST_F(CLevelMeterTest, WithoutItsScaleRulerTheMeterLaysOutAndDrawsNothing) {
  CMeterRig r(200, 14, {{"ruler-scale", "^.nothing"}});
  ASSERT_NE(r.meter, nullptr);
  r.set(0, -6, -6);
  EXPECT_EQ(errorLines(r.meter->updateLamps()), Lines{});
  EXPECT_FALSE(r.meter->prepareDraw());
  EXPECT_TRUE(r.meter->segments.isEmpty());
}

TEST_F(CLevelMeterTest, InvertingTurnsTheAxis) {
  const struct {
    Attrs attrs;
    bool forward;
  } cases[] = {{{}, true},
               {{{"is-inverted", "1"}}, false},
               {{{"is-vertical", "1"}}, false},
               {{{"is-vertical", "1"}, {"is-inverted", "1"}}, true}};
  for (const auto& c : cases) {
    CMeterRig r(200, 14, c.attrs);
    ASSERT_NE(r.meter, nullptr);
    EXPECT_EQ(r.meter->isAxisForward, c.forward) << c.attrs.size();
  }
}

TEST_F(CLevelMeterTest, WithoutThresholdsTheMouseEventsDoNothing) {
  CMeterRig r(200, 14, {{"target-knob", "ui.win.out"}});
  ASSERT_NE(r.meter, nullptr);
  CAttrMap data;
  data.entry(CString("x")).setReal(10);
  EXPECT_EQ(r.meter->onMousePress(data), nullptr);
  EXPECT_EQ(r.meter->onMouseMove(data), nullptr);
  EXPECT_TRUE(r.meter->movedSinceLeftPress);
  EXPECT_EQ(r.meter->onMouseRelease(data), nullptr);
  EXPECT_EQ(r.meter->onMousePressR(data), nullptr);
  EXPECT_FALSE(r.meter->movedSinceRightPress);
  EXPECT_EQ(r.meter->onMouseWheel(data), nullptr);
  EXPECT_EQ(r.meter->onMouseEnter(), nullptr);
  EXPECT_EQ(r.meter->onMouseExit(), nullptr);
  EXPECT_EQ(data.findValue("is-from-level-meter"), nullptr);
  EXPECT_EQ(r.meter->getTargetKnob(), nullptr);
  // With thresholds, a target that is not a knob is none either.
  r.meter->thresholds[0] = -6;
  EXPECT_EQ(r.meter->getTargetKnob(), nullptr);
  EXPECT_EQ(r.meter->onMouseMove(data), nullptr);
  EXPECT_EQ(data.findValue("is-from-level-meter"), nullptr);
  EXPECT_TRUE(r.tree.sink.calls.empty() || r.tree.sink.calls.back().find("move-mouse-cursor") == std::string::npos);
}

TEST_F(CLevelMeterTest, WithThresholdsTheTargetKnobTakesTheMouseAndTheCursorReturnsToTheLine) {
  CMeterRig r(200, 14, {{"target-knob", "^.knob"}, {"is-threshold-inverse", "1"}});
  ASSERT_NE(r.meter, nullptr);
  CObject* holder = r.tree.addObject(r.box, "core:object", "knob");
  ASSERT_NE(holder, nullptr);
  CObject* made = nullptr;
  ASSERT_EQ(errorLines(holder->addChild(made, CString("test:knob"), CString("knob-base"), false)), Lines{});
  auto* knob = dynamic_cast<CProbeKnob*>(made);
  ASSERT_NE(knob, nullptr);
  r.meter->thresholds[0] = -12;
  r.meter->currentThreshold = 0;
  ASSERT_EQ(r.meter->getTargetKnob(), knob);
  const CIntRect m = r.meter->getArea().getPixelRect();
  const double lineX = m.x + 199.0 * 48 / 66;
  auto event = [&](const char* which) {
    CAttrMap data;
    const std::string e = which;
    CError* err = e == "press" ? r.meter->onMousePress(data)
                  : e == "press-r" ? r.meter->onMousePressR(data)
                  : e == "move" ? r.meter->onMouseMove(data)
                  : e == "release" ? r.meter->onMouseRelease(data)
                  : r.meter->onMouseReleaseR(data);
    return errorLines(err);
  };
  const struct {
    std::vector<const char*> events;
    bool moves;
  } cases[] = {{{"press", "move", "release"}, true},
               {{"press", "release"}, false},
               {{"press-r", "move", "release-r"}, true},
               {{"press", "move", "press-r", "release"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events.size());
    r.tree.sink.movePointer(30, 15, false);
    for (const char* e : c.events)
      ASSERT_EQ(event(e), Lines{}) << e;
    if (c.moves) {
      EXPECT_NEAR(r.tree.sink.pointerX, lineX, 1e-9);
      EXPECT_NEAR(r.tree.sink.pointerY, 15, 1e-9) << "across the meter the pointer keeps its place";
    } else {
      EXPECT_EQ(r.tree.sink.pointerX, 30);
    }
  }
  EXPECT_EQ(knob->heard[0], "press is-from-level-meter=1 is-level-meter-vertical=0");
  EXPECT_EQ(knob->heard[1], "move is-from-level-meter=1 is-level-meter-inverse=1 is-level-meter-vertical=0");
  EXPECT_EQ(knob->heard[2], "release");
  // A knob's error on the move is the meter's, and the flags stay.
  ASSERT_EQ(event("press"), Lines{});
  knob->failMove = true;
  const Lines failed = event("move");
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed[0], "Knob failed.");
  EXPECT_FALSE(r.meter->movedSinceLeftPress);
  r.tree.sink.movePointer(30, 15, false);
  ASSERT_EQ(event("release"), Lines{});
  EXPECT_EQ(r.tree.sink.pointerX, 30);
}

} // namespace
} // namespace orv
