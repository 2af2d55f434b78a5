// The value-to-position scale: the mapping, the stepping choice, the three
// stepped passes and their marks, label texts and pruning, the list and
// line-count modes and the degenerate ranges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/CStringArray.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/TestText.h"
#include "UI/CValueList.h"
#include "UI/Controls/CRulerScale.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("rulerscale"));

std::vector<std::string> texts(const CRulerScale& s) {
  std::vector<std::string> out;
  for (const CRulerLabel& l : s.labels)
    out.push_back(test::str(l.text));
  return out;
}

std::vector<double> positions(const CArray<CRulerMark>& marks) {
  std::vector<double> out;
  for (const CRulerMark& m : marks)
    out.push_back(m.position);
  return out;
}

std::vector<double> labelPositions(const CRulerScale& s) {
  std::vector<double> out;
  for (const CRulerLabel& l : s.labels)
    out.push_back(l.position);
  return out;
}

// The decibel ruler: -60 to 6 dB, "%.0f", label size 13, scale 1 and the
// stepping "0.5/1/3 1/3/6 3/6/12".
void setDecibels(CRulerScale& s, double maxPos, double endPos) {
  s.min = -60.0;
  s.max = 6.0;
  s.labelFormat = "%.0f";
  s.labelSize = 13.0;
  s.minLabelStep = 1.6 * 13.0;
  s.windowScale = 1.0;
  s.maxPos = maxPos;
  s.endPos = endPos;
  s.stepping.clear();
  const double entries[3][3] = {{0.5, 1, 3}, {1, 3, 6}, {3, 6, 12}};
  for (const auto& e : entries) {
    CRulerStep step;
    for (int i = 0; i < 3; ++i)
      step.step[i] = e[i];
    s.stepping.add(step);
  }
}

double pos(double value, double pixels) {
  return (value + 60.0) / 66.0 * pixels;
}

void expectPositions(const std::vector<double>& got, const std::vector<double>& values, double pixels,
                     const char* what) {
  ASSERT_EQ(got.size(), values.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], pos(values[i], pixels), 1e-9) << what << " " << values[i];
}

class CRulerScaleTest : public test::CViewTestFixture {};

const std::vector<std::string> kDecibelLabels = {"6",   "-60", "0",   "-12", "-24", "-36",
                                                 "-48", "-6",  "-18", "-30", "-42", "-54"};

TEST_F(CRulerScaleTest, TheDecibelRulerChoosesTheCoarsestEntryAndPlacesItsMarks) {
  // 300 pixels choose 3/6/12 because its 6 dB span 27.2 > 20.8 pixels; 200
  // pixels choose it because no entry's middle step spans more.
  for (double pixels : {299.0, 199.0}) {
    CRulerScale s;
    setDecibels(s, pixels, 0.0);
    s.buildLabels(false);
    EXPECT_DOUBLE_EQ(s.span, -pixels);
    EXPECT_DOUBLE_EQ(s.spanStart, 0.0);
    EXPECT_EQ(texts(s), kDecibelLabels) << pixels;
    expectPositions(labelPositions(s), {6, -60, 0, -12, -24, -36, -48, -6, -18, -30, -42, -54}, pixels, "labels");
    expectPositions(positions(s.marks[3]), {6, -60, 0}, pixels, "kind 3");
    expectPositions(positions(s.marks[2]), {-12, -24, -36, -48}, pixels, "kind 2");
    expectPositions(positions(s.marks[1]), {-6, -18, -30, -42, -54}, pixels, "kind 1");
    std::vector<double> fine;
    for (int v = 3; v >= -57; v -= 3)
      if (v != 0 && v % 12 != 0)
        fine.push_back(v);
    expectPositions(positions(s.marks[0]), fine, pixels, "kind 0");
    for (const CRulerMark& m : s.marks[0])
      EXPECT_EQ(m.flag, 1);
    for (int kind = 1; kind < 4; ++kind)
      for (const CRulerMark& m : s.marks[kind])
        EXPECT_EQ(m.flag, 0);
  }
  CRulerScale s;
  setDecibels(s, 299.0, 0.0);
  s.buildLabels(false);
  EXPECT_NEAR(s.marks[3][2].position, 271.8181818, 1e-6);
  CRulerScale meter;
  setDecibels(meter, 199.0, 0.0);
  meter.buildLabels(false);
  EXPECT_NEAR(meter.marks[3][2].position, 180.9090909, 1e-6);
}

TEST_F(CRulerScaleTest, ValueToPositionRunsFromTheMaximumWhicheverWayTheAxisRuns) {
  struct Case {
    double maxPos, endPos;
    bool waveform, inverted, absolute;
    double value, expected;
  } cases[] = {
      {299, 0, false, false, false, 6, 299},   {299, 0, false, false, false, -60, 0},
      {0, 299, false, false, false, 6, 0},     {0, 299, false, false, false, -60, 299},
      {0, 299, false, true, false, 6, 299},    {10, 110, false, false, true, -27, 60},
      {110, 10, false, false, true, -27, 60},  {110, 10, false, false, false, -27, 50},
      {0, 100, true, false, false, -60, 50},   {0, 100, true, false, true, 6, 0},
      {299, 0, false, false, false, 72, 598},  // no clamping
  };
  for (const Case& c : cases) {
    CRulerScale s;
    s.min = -60;
    s.max = 6;
    s.maxPos = c.maxPos;
    s.endPos = c.endPos;
    s.isWaveform = c.waveform;
    EXPECT_NEAR(s.valueToPosition(c.inverted, c.absolute, c.value), c.expected, 1e-9)
        << c.maxPos << " " << c.endPos << " " << c.value;
  }
  // Logarithmic and power curves; a log range with an end at or below zero
  // maps everything to the minimum.
  CRulerScale s;
  s.maxPos = 100;
  s.endPos = 0;
  s.isLog = true;
  s.min = 10;
  s.max = 1000;
  EXPECT_NEAR(s.valueToPosition(false, false, 100), 50, 1e-9);
  s.min = 0;
  EXPECT_NEAR(s.valueToPosition(false, false, 100), 0, 1e-9);
  s.isLog = false;
  s.min = 0;
  s.max = 1;
  s.power = 2;
  EXPECT_NEAR(s.valueToPosition(false, false, 0.5), 25, 1e-9);
  EXPECT_NEAR(s.valueToPosition(false, false, -0.5), 0, 1e-9);
}

TEST_F(CRulerScaleTest, LabelTexts) {
  struct Case {
    bool isLog;
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {false, "%.0f", -0.2, "0"},       {false, "%.0f", -0.6, "-1"},   {true, "%.1f", 1500, "1.5k"},
      {true, "%.1f", 999, "999.0"},     {false, "%.1f", 1500, "1500.0"}, {false, "%+.2e", 1234, "+1.23e+03"},
      {false, "%g%%", 50, "50%"},       {false, "%s", 1, ""},          {false, "%d", 1, ""},
      {false, "%.1f %.1f", 1, ""},      {false, "%*f", 1, ""},         {false, "%n", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::str(CRulerScale::formatLabel(c.isLog, CString(c.format), nullptr, c.value, 0, 1)), c.text)
        << c.format << " " << c.value;

  CValueList list;
  CStringArray three;
  for (const char* t : {"first", "second", "third"})
    three.add(CString(t));
  list.titles = three;
  for (auto [value, title] : {std::pair{0.2, "first"}, {0.25, "second"}, {1.7, "third"}, {-3.0, "first"}})
    EXPECT_EQ(test::str(CRulerScale::formatLabel(false, CString("%.0f"), &list, value, 0, 1)), title) << value;
  CValueList empty;
  EXPECT_EQ(test::str(CRulerScale::formatLabel(false, CString("%.0f"), &empty, 0.5, 0, 1)), "");
}

TEST_F(CRulerScaleTest, IntegerFormatsKeepOneLabelPerText) {
  // -1.5, -2 and -2.5 all read "-2": the one whose value is nearest stays.
  CRulerScale s;
  s.min = -3;
  s.max = 0;
  s.labelFormat = "%.0f";
  s.labelSize = 1;
  s.windowScale = 1;
  s.maxPos = 300;
  CRulerStep step;
  step.step[0] = step.step[1] = step.step[2] = 0.5;
  s.stepping.add(step);
  s.buildLabels(false);
  // "-0.5" reads "0", the text of an end label, and goes too.
  EXPECT_EQ(texts(s), (std::vector<std::string>{"0", "-3", "-1", "-2"}));
  EXPECT_NEAR(s.labels[3].position, 100, 1e-9);
  std::vector<std::string> t;
  // A format with decimals keeps them all.
  s.labelFormat = "%.1f";
  s.buildLabels(false);
  t = texts(s);
  EXPECT_EQ(std::count(t.begin(), t.end(), "-2.0"), 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "-1.5"), 1);
  EXPECT_EQ(std::count(t.begin(), t.end(), "-2.5"), 1);
}

TEST_F(CRulerScaleTest, DegenerateRangesAndSpans) {
  {  // Waveform: the maximum at both ends, the minimum in the middle, stepped labels mirrored.
    CRulerScale s;
    setDecibels(s, 0.0, 100.0);
    s.stepping.clear();
    CRulerStep step;
    step.step[0] = 10;
    step.step[1] = 20;
    step.step[2] = 30;
    s.stepping.add(step);
    s.labelSize = 5;
    s.isWaveform = true;
    s.buildLabels(false);
    ASSERT_GE(s.labels.count(), 3);
    EXPECT_EQ(test::str(s.labels[0].text), "6");
    EXPECT_DOUBLE_EQ(s.labels[0].position, 0);
    EXPECT_EQ(test::str(s.labels[1].text), "6");
    EXPECT_DOUBLE_EQ(s.labels[1].position, 100);
    EXPECT_EQ(test::str(s.labels[2].text), "-60");
    EXPECT_DOUBLE_EQ(s.labels[2].position, 50);
    const int32_t stepped = s.labels.count() - 4;  // 6, 6, -60, 0 before the stepped ones
    ASSERT_GT(stepped, 0);
    ASSERT_EQ(stepped % 2, 0);
    const int32_t half = stepped / 2;
    for (int32_t i = 0; i < half; ++i) {
      const CRulerLabel& a = s.labels[4 + i];
      const CRulerLabel& b = s.labels[4 + half + i];
      EXPECT_EQ(test::str(a.text), test::str(b.text));
      EXPECT_NEAR(a.position + b.position, 100, 1e-9);
    }
  }
  struct Case {
    double min, max;
    std::vector<std::string> labels;
    int32_t marks;
  } ranges[] = {
      {0, 0, {}, 0},
      {5, 5, {"5", "5"}, 2},
  };
  for (const Case& c : ranges) {
    CRulerScale s;
    setDecibels(s, 299, 0);
    s.min = c.min;
    s.max = c.max;
    s.buildLabels(false);
    EXPECT_EQ(texts(s), c.labels) << c.min;
    EXPECT_EQ(s.markCount(), c.marks) << c.min;
  }
  // A zero span shows the maximum only; an empty stepping table the ends.
  CRulerScale s;
  setDecibels(s, 40, 40);
  s.buildLabels(false);
  EXPECT_EQ(texts(s), std::vector<std::string>{"6"});
  setDecibels(s, 299, 0);
  s.stepping.clear();
  s.buildLabels(false);
  EXPECT_EQ(texts(s), (std::vector<std::string>{"6", "-60", "0"}));
  EXPECT_EQ(s.markCount(), 3);
  // Steps so fine that a pass would have more than a million candidates
  // are skipped, leaving the ends.
  setDecibels(s, 299, 0);
  s.stepping.clear();
  CRulerStep fine;
  fine.step[0] = fine.step[1] = fine.step[2] = 1e-5;
  s.stepping.add(fine);
  s.buildLabels(false);
  EXPECT_EQ(s.markCount(), 3);
  // Relative steps are fractions of the range.
  setDecibels(s, 299, 0);
  s.stepping.clear();
  CRulerStep relative;
  for (int i = 0; i < 3; ++i) {
    relative.isRelative[i] = true;
    relative.fraction[i] = 0.5;
  }
  s.stepping.add(relative);
  s.buildLabels(false);
  EXPECT_DOUBLE_EQ(s.stepping[0].step[2], 33);
  EXPECT_EQ(texts(s), (std::vector<std::string>{"6", "-60", "0", "-33"}));
}

TEST_F(CRulerScaleTest, LineCountAndListModes) {
  struct Case {
    int32_t lineCount;
    double visibleFrom, visibleTo;
    std::vector<double> positions;
  } cases[] = {
      {2, 0, 100, {0, 100}},
      {5, 0, 100, {0, 25, 50, 75, 100}},
      // Half the lines off-screen: the next level fills in between.
      {5, 40, 100, {50, 75, 100, 62.5, 87.5}},
      // Nothing visible: the levels end.
      {5, 500, 400, {}},
      {5, 200, 300, {}},
      // More lines than pixels: none.
      {102, 0, 100, {}},
      {2147483647, 0, 100, {}},
  };
  for (const Case& c : cases) {
    CRulerScale s;
    s.maxPos = 100;
    s.endPos = 0;
    s.lineCount = c.lineCount;
    s.visibleFrom = c.visibleFrom;
    s.visibleTo = c.visibleTo;
    s.buildLabels(false);
    EXPECT_EQ(labelPositions(s), c.positions) << c.lineCount << " " << c.visibleFrom;
    EXPECT_EQ(s.marks[1].count() + s.marks[0].count(), int32_t(c.positions.size()));
  }
  // Line count 1 is no line count: stepping mode shows the ends.
  CRulerScale one;
  one.maxPos = 100;
  one.lineCount = 1;
  one.labelFormat = "%.1f";
  one.buildLabels(false);
  EXPECT_EQ(texts(one), (std::vector<std::string>{"1.0", "0.0"}));
  EXPECT_EQ(one.marks[3].count(), 3);

  // List mode: titles evenly spaced, crowded inner ones dropped.
  test::CViewTestTree tree;
  auto* list = dynamic_cast<CValueList*>(tree.addObject(tree.ui, "ui:value-list-manual", "list"));
  ASSERT_NE(list, nullptr);
  CStringArray titles;
  for (const char* t : {"a", "b", "c", "d", "e"})
    titles.add(CString(t));
  list->titles = titles;
  CRulerScale s;
  s.titles.init(tree.ui, CString("ui.list"), CString(), nullptr, CString());
  s.isLabelsLinear = true;
  s.maxPos = 0;
  s.endPos = 40;
  s.labelSize = 10;
  s.buildLabels(false);
  EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(labelPositions(s), (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(s.markCount(), 0);
  s.labelSize = 11;
  s.buildLabels(false);
  EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "c", "e"}));
  list->titles.clear();
  list->titles.add(CString("only"));
  s.buildLabels(false);
  EXPECT_EQ(texts(s), std::vector<std::string>{"only"});
  EXPECT_EQ(labelPositions(s), std::vector<double>{20});
}

} // namespace
} // namespace orv
