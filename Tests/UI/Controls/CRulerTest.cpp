// The ruler and its ruler area: the attribute grammars, the layout pass
// under a ruled view (span, label boxes, visible edges, long and short
// texts, maxed rulers, read-out labels), the hairline pixels, the hint and
// the hover handling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CStringArray.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CHeadlessRender.h"
#include "UI/CMinMax.h"
#include "UI/CValueList.h"
#include "UI/CViewAreaGraph.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CRulerArea.h"
#include "UI/Resources/CFontObject.h"

namespace orv {
namespace {

using test::errorLines;
using Attrs = test::CViewTestTree::Attrs;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("ruler"));

// "ui.font": glyphs "A" and "-" advancing 3 pixels, "0" to "9" 2 pixels.
CFontObject* addFont(test::CViewTestTree& tree) {
  auto* font = dynamic_cast<CFontObject*>(tree.addObject(tree.ui, "font", "font"));
  if (font == nullptr)
    return nullptr;
  CFont* f = orvNew<CFont>();
  for (int i = 0; i < 256; ++i)
    f->images.addImage();
  const uint32_t pixels[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  for (int c = 32; c < 128; ++c) {
    CImageLayerData& glyph = f->images.image(c)->addLayer()->data;
    EXPECT_EQ(errorLines(glyph.setPixels(2, 2, 0, -2, 1.0, 0, 1, 255, pixels, 32)), std::vector<std::string>{});
    glyph.advance = (c >= '0' && c <= '9') ? 2.0 : 3.0;
  }
  f->ascent = 5.0;
  f->descent = 1.0;
  f->height = 6.0;
  font->style[CFontObject::kRegular] = f;
  return font;
}

class CRulerTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:min-max", &CMinMax::create, &CMinMax::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
  }
};

// The decibel ruler of the output meter under a 200 x 14 view at 20, 10 of
// a 300 x 120 window.
struct CDecibelRuler {
  explicit CDecibelRuler(const Attrs& extra = {}, double scale = 1.0, double width = 200, bool laidOut = true)
      : tree({"RulerLabel", "Text"}) {
    tree.window->getArea().setScale(scale, scale);
    tree.place(tree.window, {0, 0, 400 * scale, 120 * scale});
    font = addFont(tree);
    minMax = tree.add<CMinMax>(tree.ui, "ui:min-max", "range", {{"min", "-60"}, {"max", "6"}, {"scale-power", "1"}});
    box = tree.add(tree.window, "ui:view", "out",
                   {{"placement", "overlay"}, {"outer-border", "L20 T10"}, {"width", std::to_string(width)}, {"height", "44"}});
    meter = tree.add(box, "ui:view", "meter", {{"placement", "top"}, {"height", "14"}});
    Attrs attrs = {{"placement", "bottom"},
                   {"ruler-size", "30"},
                   {"label-size", "13"},
                   {"label-shift", "12"},
                   {"hairline-lengths", "4 5 6 8"},
                   {"ruler-stepping", "0.5/1/3 1/3/6 3/6/12"},
                   {"label-format", "%.0f"},
                   {"color", "RulerLabel"},
                   {"font-name", "ui.font"},
                   {"min-max", "ui.range"},
                   {"ruled-view", "^.meter"},
                   {"label-area-path", ".label-area"},
                   {"is-show-labels", "1"},
                   {"is-show-hairlines", "1"},
                   {"is-hide-overlapping-labels", "1"}};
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
    EXPECT_EQ(errorLines(box->addChild(made, CString("ui:ruler"), CString("ruler"), false)), std::vector<std::string>{});
    ruler = dynamic_cast<CRuler*>(made);
    if (ruler == nullptr)
      return;
    // The data set's order: attributes, init, children, initChilds.
    for (const auto& [name, value] : attrs)
      EXPECT_EQ(errorLines(ruler->setAttrStringFromDataSet(CString(name.c_str()), CString(value.c_str()), false)),
                std::vector<std::string>{});
    // The queued handlers run with init; a refused value fails it.
    initError = errorLines(ruler->init());
    if (initError.empty())
      initError = errorLines(ruler->postInit());
    if (!initError.empty())
      return;
    area = tree.add<CRulerArea>(ruler, "ui:ruler-area", "label-area",
                                {{"placement", "window-overlay"}, {"unclip-level", "-1"}, {"is-decorative", "1"},
                                 {"is-dynamic", "1"}, {"text-color", "Text"}});
    EXPECT_EQ(errorLines(ruler->initChilds()), std::vector<std::string>{});
    if (laidOut)
      layout();
  }
  void layout() { EXPECT_EQ(errorLines(tree.window->updateLayout()), std::vector<std::string>{}); }
  std::vector<std::string> runTexts() const {
    std::vector<std::string> out;
    if (area != nullptr)
      for (const CCaptionRun* run : area->labelRuns)
        out.push_back(test::str(run->text));
    return out;
  }

  test::CViewTestTree tree;
  CFontObject* font = nullptr;
  CMinMax* minMax = nullptr;
  CView* box = nullptr;
  CView* meter = nullptr;
  CRuler* ruler = nullptr;
  CRulerArea* area = nullptr;
  std::vector<std::string> initError;
};

const std::vector<std::string> kDecibelLabels = {"6",   "-60", "0",   "-12", "-24", "-36",
                                                 "-48", "-6",  "-18", "-30", "-42", "-54"};

TEST_F(CRulerTest, HairlineLengthsAreFourNumbers) {
  struct Case {
    const char* text;
    std::vector<int32_t> lengths;  // empty: init fails
  } cases[] = {
      {"4 5 6 8", {4, 5, 6, 8}},
      {"  4   5 6  8 ", {4, 5, 6, 8}},
      {"4 x 6 8", {4, 0, 6, 8}},
      {"2.5 -2.5 3.49 8", {3, -3, 3, 8}},
      {"4 5 6", {}},
      {"4 5 6 8 9", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    CDecibelRuler r(Attrs{{"hairline-lengths", c.text}});
    ASSERT_NE(r.ruler, nullptr);
    if (c.lengths.empty()) {
      ASSERT_FALSE(r.initError.empty()) << c.text;
      EXPECT_NE(r.initError[0].find("Invalid 'hairline-lengths' value."), std::string::npos) << r.initError[0];
      continue;
    }
    EXPECT_EQ(r.initError, std::vector<std::string>{}) << c.text;
    std::vector<int32_t> got(r.ruler->hairlineLengths.begin(), r.ruler->hairlineLengths.end());
    EXPECT_EQ(got, c.lengths) << c.text;
  }
}

TEST_F(CRulerTest, SteppingGrammar) {
  struct Step {
    bool relative;
    double value;
  };
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::vector<Step>> entries;
  } cases[] = {
      {"", true, {}},
      {"   ", true, {}},
      {"5", false, {}},
      {"1/2/3/4", false, {}},
      {"1/2/3 5", false, {}},
      {"5%/10%/50%", true, {{{true, 0.05}, {true, 0.1}, {true, 0.5}}}},
      {"2/10%", true, {{{false, 2}, {false, 2}, {true, 0.1}}}},
      {"1//3", true, {{{false, 1}, {false, 1}, {false, 3}}}},
      {"0.5/1/3  1/x/6", true, {{{false, 0.5}, {false, 1}, {false, 3}}, {{false, 1}, {false, 0}, {false, 6}}}},
  };
  for (const Case& c : cases) {
    CArray<CRulerStep> table;
    table.add(CRulerStep{});
    EXPECT_EQ(CRuler::parseStepping(CString(c.text), table), c.ok) << c.text;
    ASSERT_EQ(table.count(), int32_t(c.entries.size())) << c.text;
    for (int32_t i = 0; i < table.count(); ++i)
      for (int k = 0; k < 3; ++k) {
        const Step& want = c.entries[size_t(i)][size_t(k)];
        EXPECT_EQ(table[i].isRelative[k], want.relative) << c.text;
        EXPECT_DOUBLE_EQ(want.relative ? table[i].fraction[k] : table[i].step[k], want.value) << c.text;
      }
  }
  // Through the attribute: a bad text is refused with its error and leaves
  // an empty table.
  CDecibelRuler r;
  ASSERT_NE(r.ruler, nullptr);
  EXPECT_EQ(r.ruler->scale.stepping.count(), 3);
  const std::vector<std::string> lines =
      errorLines(r.ruler->setAttrString(CString("ruler-stepping"), CString("5"), true));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Invalid ruler-stepping format."), std::string::npos) << lines[0];
  EXPECT_EQ(r.ruler->scale.stepping.count(), 0);
}

TEST_F(CRulerTest, LabelFormatsOtherThanOneRealConversionAreRefused) {
  CDecibelRuler r;
  ASSERT_NE(r.ruler, nullptr);
  for (const char* bad : {"%s", "%d", "%f %f", "%*.1f", "%.1f%n", "%"}) {
    const std::vector<std::string> lines = errorLines(r.ruler->setAttrString(CString("label-format"), CString(bad), true));
    ASSERT_FALSE(lines.empty()) << bad;
    EXPECT_NE(lines[0].find("Invalid 'label-format' value"), std::string::npos) << lines[0];
    EXPECT_EQ(test::str(r.ruler->scale.labelFormat), "%.0f");
  }
  for (const char* good : {"%+08.2f dB", "%g%%", "%.3e"})
    EXPECT_EQ(errorLines(r.ruler->setAttrString(CString("label-format"), CString(good), true)),
              std::vector<std::string>{})
        << good;
  // Through the data set, creation fails.
  CDecibelRuler made(Attrs{{"label-format", "%s"}});
  ASSERT_FALSE(made.initError.empty());
  EXPECT_EQ(made.initError[0], "Invalid 'label-format' value '%s'.");
}

TEST_F(CRulerTest, TheDecibelRulerLaysOutItsLabelsBelowTheRuledView) {
  CDecibelRuler r;
  ASSERT_NE(r.ruler, nullptr);
  ASSERT_NE(r.area, nullptr);
  const CViewRect meter = r.meter->getArea().getRect();
  EXPECT_EQ(meter, (CViewRect{20, 10, 200, 14}));
  EXPECT_DOUBLE_EQ(r.ruler->scale.maxPos, 199);
  EXPECT_DOUBLE_EQ(r.ruler->scale.endPos, 0);
  EXPECT_EQ(r.ruler->getArea().getRect(), (CViewRect{20, 24, 200, 30}));
  EXPECT_EQ(r.runTexts(), kDecibelLabels);
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (int32_t i = 0; i < r.area->labelRuns.count(); ++i) {
    const CCaptionRun* run = r.area->labelRuns[i];
    const double mark = std::round(std::round(r.ruler->scale.labels[i].position * 128) / 128) + 20;
    EXPECT_DOUBLE_EQ(run->width, 13);
    EXPECT_DOUBLE_EQ(run->height, 30);
    EXPECT_DOUBLE_EQ(run->y, 24 + 12);
    EXPECT_NEAR(run->x, mark - 6, 0.51) << i;
    EXPECT_EQ(run->alignH, 0);
    EXPECT_EQ(run->alignV, -1);
    left = std::min(left, run->x);
    top = std::min(top, run->y);
    right = std::max(right, run->x + run->width);
    bottom = std::max(bottom, run->y + run->height);
  }
  EXPECT_EQ(r.area->getArea().getRect(), (CViewRect{left, top, right - left, bottom - top}));
  EXPECT_EQ(r.area->getArea().getRect(), (CViewRect{14, 36, 212, 30}));

  // The kind-3 hairlines at columns 0, 181 and 199 of the meter, on its bottom edge.
  ASSERT_EQ(r.ruler->hairlines[3].count(), 3);
  EXPECT_EQ(r.ruler->hairlines[3][0].x, 20 + 199);
  EXPECT_EQ(r.ruler->hairlines[3][1].x, 20 + 0);
  EXPECT_EQ(r.ruler->hairlines[3][2].x, 20 + 181);
  for (const CRuler::CPoint& p : r.ruler->hairlines[3])
    EXPECT_EQ(p.y, 24);
  EXPECT_EQ(r.ruler->hairlines[2].count(), 4);
  EXPECT_EQ(r.ruler->hairlines[1].count(), 5);

  // A new label size moves the boxes but keeps the stepping choice: under
  // 300 pixels 1.6 x 8 would choose 1/3/6, 1.6 x 13 chooses 3/6/12.
  CDecibelRuler wide({}, 1.0, 300);
  ASSERT_NE(wide.area, nullptr);
  EXPECT_EQ(wide.ruler->hairlines[2].count(), 4);
  ASSERT_EQ(errorLines(wide.ruler->setAttrString(CString("label-size"), CString("8"), true)),
            std::vector<std::string>{});
  wide.layout();
  EXPECT_EQ(wide.ruler->hairlines[2].count(), 4);
  EXPECT_DOUBLE_EQ(wide.area->labelRuns[0]->width, 8);
  EXPECT_DOUBLE_EQ(wide.area->labelRuns[0]->x, 20 + 299 - 4);
  EXPECT_DOUBLE_EQ(wide.ruler->scale.minLabelStep, 1.6 * 13);

  // "label-text-align" is exact: "Left" centres.
  for (auto [align, expected] : {std::pair{"left", -1}, {"right", 1}, {"Left", 0}, {"", 0}}) {
    CDecibelRuler a(Attrs{{"label-text-align", align}});
    ASSERT_NE(a.ruler, nullptr);
    EXPECT_EQ(a.ruler->labelTextAlign, expected) << align;
  }
}

TEST_F(CRulerTest, ScaleTwoDoublesTheBoxesAndUsesTheMeterSpan) {
  CDecibelRuler r({}, 2.0);
  ASSERT_NE(r.area, nullptr);
  EXPECT_DOUBLE_EQ(r.ruler->scale.maxPos, 399);
  ASSERT_EQ(r.ruler->hairlines[3].count(), 3);
  EXPECT_EQ(r.ruler->hairlines[3][0].x, 40 + 399);
  EXPECT_EQ(r.ruler->hairlines[3][1].x, 40 + 0);
  EXPECT_EQ(r.ruler->hairlines[3][2].x, 40 + 363);
  EXPECT_EQ(r.runTexts(), kDecibelLabels);
  EXPECT_DOUBLE_EQ(r.area->labelRuns[0]->width, 26);
  EXPECT_DOUBLE_EQ(r.area->labelRuns[0]->height, 60);
  EXPECT_DOUBLE_EQ(r.area->labelRuns[0]->y, 48 + 24);
}

TEST_F(CRulerTest, MarksOnTheVisibleEdgeAreKept) {
  // The span set from outside: the maximum exactly on the right edge, then
  // a hair beyond it.
  for (auto [maxPos, kept] : {std::pair{200.0, true}, {200.0 + 1e-9, false}}) {
    CDecibelRuler r;
    ASSERT_NE(r.ruler, nullptr);
    r.ruler->isRangeExternal = true;
    r.ruler->scale.maxPos = maxPos;
    r.ruler->scale.endPos = 0;
    r.ruler->requestRelayout();
    r.layout();
    EXPECT_EQ(r.ruler->hairlines[3].count(), kept ? 3 : 2) << maxPos;
    EXPECT_EQ(r.runTexts()[0], kept ? "6" : "") << maxPos;
  }
}

TEST_F(CRulerTest, LabelsSnapToTheNearestMark) {
  // 0 to 20 over 20 pixels in steps of 1.5: the hairline of 18 is dropped
  // (3 pixels or less from the maximum's), its label is not and moves to
  // the mark at 16.5, nearer than the maximum's at 20.
  CDecibelRuler r({{"label-size", "1"}, {"ruler-stepping", "1.5/1.5/1.5"}, {"label-format", "%.1f"}}, 1.0, 21);
  ASSERT_NE(r.area, nullptr);
  ASSERT_EQ(errorLines(r.minMax->setAttrString(CString("min"), CString("0"), true)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(r.minMax->setAttrString(CString("max"), CString("20"), true)), std::vector<std::string>{});
  r.layout();
  const std::vector<std::string> texts = r.runTexts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "20.0");
  EXPECT_EQ(texts[2], "18.0");
  EXPECT_EQ(texts[3], "16.5");
  EXPECT_DOUBLE_EQ(r.area->labelRuns[0]->x, 20 + 20);
  EXPECT_DOUBLE_EQ(r.area->labelRuns[2]->x, 37);  // 20 + 16.5, rounded
  EXPECT_DOUBLE_EQ(r.area->labelRuns[3]->x, 37);
}

TEST_F(CRulerTest, LongAndShortChannelTexts) {
  struct Case {
    const char* placement;
    std::vector<const char*> titles;
    std::vector<std::string> shown;
  } cases[] = {
      // "AAAA" is 11 pixels wide: it fits the 13-pixel box.
      {"bottom", {"AAAA;L", "AAAA;R"}, {"AAAA", "AAAA"}},
      // "AAAAA" is 14 pixels: every label takes its short form.
      {"bottom", {"AAAA;L", "AAAAA;R"}, {"L", "R"}},
      // One character never decides; texts without ";" stay whole.
      {"bottom", {"A;x", "AAAA"}, {"A", "AAAA"}},
      {"bottom", {"A;x", "AAAAA"}, {"x", "AAAAA"}},
      {"left", {"AAAA;L", "AAAA;R"}, {"L", "R"}},
  };
  for (const Case& c : cases) {
    CDecibelRuler r({{"placement", c.placement}, {"is-use-in-channel-labels", "1"}, {"is-labels-linear", "1"},
                     {"titles", "ui.channels"}});
    ASSERT_NE(r.ruler, nullptr);
    auto* list = r.tree.add<CValueList>(r.tree.ui, "ui:value-list-manual", "channels");
    ASSERT_NE(list, nullptr);
    CStringArray titles;
    for (const char* t : c.titles)
      titles.add(CString(t));
    ASSERT_EQ(errorLines(list->setValues(titles)), std::vector<std::string>{});
    r.ruler->requestRelayout();
    r.layout();
    EXPECT_EQ(r.runTexts(), c.shown) << c.placement << " " << c.titles[1];
  }
}

TEST_F(CRulerTest, HiddenLabelsAndMaxedRulers) {
  {  // No labels: no runs, the area empty at 0, 0.
    CDecibelRuler r(Attrs{{"is-show-labels", "0"}});
    ASSERT_NE(r.area, nullptr);
    EXPECT_EQ(r.area->labelRuns.count(), 0);
    EXPECT_EQ(r.area->getArea().getRect(), (CViewRect{0, 0, 0, 0}));
  }
  {  // Maxed: no thickness, labels inside the view; the end labels stick out
     // by 6 of 13 pixels (46 %) and are hidden.
    CDecibelRuler r({{"is-maxed", "1"}, {"hover-update-timer", "ui.nothing"}});
    ASSERT_NE(r.area, nullptr);
    EXPECT_DOUBLE_EQ(r.ruler->getArea().getRect().height, 0);
    std::vector<std::string> texts = r.runTexts();
    ASSERT_EQ(texts.size(), kDecibelLabels.size());
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "0");
    for (const CCaptionRun* run : r.area->labelRuns)
      EXPECT_DOUBLE_EQ(run->y, 24 - 42);
    // Enter and exit change nothing on a maxed ruler.
    ASSERT_EQ(errorLines(r.ruler->runEvent(CString("mouse-enter"))), std::vector<std::string>{});
    EXPECT_FALSE(r.ruler->isHovered);
    EXPECT_FALSE(r.tree.window->getAreaGraph()->hasPendingUpdate());
  }
  {  // A caption ruler without its area still lays out its hairlines.
    CDecibelRuler r(Attrs{{"label-area-path", ".nowhere"}});
    ASSERT_NE(r.ruler, nullptr);
    EXPECT_EQ(r.ruler->hairlines[3].count(), 3);
  }
}

TEST_F(CRulerTest, ReadoutLabelsAreMadeOnceAndHiddenWhenSurplus) {
  // Without its template the pass fails with the creation error.
  {
    CDecibelRuler missing({{"is-label-readout", "1"}, {"label-readout-tag", "test-label"}}, 1.0, 200, false);
    ASSERT_NE(missing.ruler, nullptr);
    const std::vector<std::string> lines = errorLines(missing.tree.window->updateLayout());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Run-time template 'test-label' does not exist.");
    EXPECT_EQ(missing.ruler->readoutLabels.count(), 0);
  }
  CDecibelRuler r({{"is-label-readout", "1"}, {"label-readout-tag", "test-label"}}, 1.0, 200, false);
  ASSERT_NE(r.ruler, nullptr);
  CObject* tpl = r.tree.addObject(r.tree.ui, "core:object", "test-label");
  ASSERT_NE(tpl, nullptr);
  r.tree.ui->addRuntimeTemplate(tpl, CString("ui:view"));
  r.layout();
  ASSERT_EQ(r.ruler->readoutLabels.count(), 12);
  std::vector<CView*> first(r.ruler->readoutLabels.begin(), r.ruler->readoutLabels.end());
  EXPECT_EQ(test::str(first[3]->getAttrString("title")), "-12");
  EXPECT_EQ(first[3]->getAttrInt("element"), 3);
  EXPECT_DOUBLE_EQ(first[3]->getArea().width.value, 13);
  EXPECT_DOUBLE_EQ(first[3]->getArea().outerBorder.top, 36);
  // Fewer labels: the surplus is hidden, nothing is destroyed.
  ASSERT_EQ(errorLines(r.ruler->setAttrString(CString("ruler-stepping"), CString(""), true)), std::vector<std::string>{});
  r.layout();
  ASSERT_EQ(r.ruler->readoutLabels.count(), 12);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(r.ruler->readoutLabels[i], first[size_t(i)]);
    EXPECT_DOUBLE_EQ(r.ruler->readoutLabels[i]->getOpacity(), i < 3 ? 1.0 : 0.0) << i;
  }
}

TEST_F(CRulerTest, AReadoutTagThatMakesNoViewLeavesNoChildBehind) {
  CDecibelRuler r({{"is-label-readout", "1"}, {"label-readout-tag", "test-label"}}, 1.0, 200, false);
  ASSERT_NE(r.ruler, nullptr);
  CObject* tpl = r.tree.addObject(r.tree.ui, "core:object", "test-label");
  ASSERT_NE(tpl, nullptr);
  r.tree.ui->addRuntimeTemplate(tpl, CString("core:object"));
  const int32_t before = r.ruler->getChildCount();
  // Every pass fails the same way and makes nothing that stays.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    r.tree.window->getAreaGraph()->queueChanged(&r.ruler->getArea());
    const std::vector<std::string> lines = errorLines(r.tree.window->updateLayout());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "'test-label' is not a view.");
    EXPECT_EQ(r.ruler->readoutLabels.count(), 0);
    EXPECT_EQ(r.ruler->getChildCount(), before);
  }
}

TEST_F(CRulerTest, HairlinePixels) {
  struct Case {
    double scale;
    bool inward;
    int kind;
    int firstRow, lastRow;  // below the meter's bottom edge
  } cases[] = {
      {1, false, 0, 7, 10}, {1, false, 3, 3, 10}, {1, true, 0, 3, 6},
      {1, true, 3, 3, 10},  {2, false, 0, 6 + 8, 6 + 15}, {2, false, 3, 6, 21},
  };
  for (const Case& c : cases) {
    CDecibelRuler r({{"is-hairline-inward", c.inward ? "1" : "0"}, {"is-show-labels", "0"}}, c.scale);
    ASSERT_NE(r.ruler, nullptr);
    CLinearBitmap picture;
    ASSERT_EQ(errorLines(CHeadlessRender::render(r.tree.window, picture, 0, 0)), std::vector<std::string>{});
    ASSERT_FALSE(r.ruler->hairlines[c.kind].isEmpty());
    const int32_t x = r.ruler->hairlines[c.kind][0].x;
    const int32_t y0 = r.ruler->hairlines[c.kind][0].y;
    std::vector<int> rows;
    for (int32_t y = y0; y < y0 + 30 * int32_t(c.scale); ++y)
      if (picture.pixel(x, y)[0] != 0)
        rows.push_back(y - y0);
    ASSERT_FALSE(rows.empty()) << c.scale << " " << c.kind;
    EXPECT_EQ(rows.front(), c.firstRow) << c.scale << " " << c.inward << " " << c.kind;
    EXPECT_EQ(rows.back(), c.lastRow) << c.scale << " " << c.inward << " " << c.kind;
    EXPECT_EQ(int(rows.size()), c.lastRow - c.firstRow + 1);
    const uint8_t* px = picture.pixel(x, y0 + c.lastRow);
    const CColor* ramp = r.tree.ramp("RulerLabel");
    EXPECT_EQ(px[0], ramp->tableOrWhite()[4 * 255]);
  }
}

TEST_F(CRulerTest, HintListsTheChannels) {
  struct Case {
    const char* hint;
    std::vector<const char*> titles;
    const char* expected;
  } cases[] = {
      {"Channels on the level meter: %s", {"L", "R"}, "Channels on the level meter: L, R"},
      {"Channels on the level meter: %s", {}, "Channels on the level meter: N/A"},
      {"Channels", {"L", "R"}, "Channels"},
      {"%s and %s", {"%s"}, "%s and %s"},
  };
  for (const Case& c : cases) {
    test::CViewTestTree tree;
    auto* list = tree.add<CValueList>(tree.ui, "ui:value-list-manual", "routing");
    ASSERT_NE(list, nullptr);
    CStringArray titles;
    for (const char* t : c.titles)
      titles.add(CString(t));
    list->titles = titles;
    auto* ruler = tree.add<CRuler>(tree.window, "ui:ruler", "ruler",
                                   {{"hairline-lengths", "4 5 6 8"}, {"hint", c.hint},
                                    {"is-export-channels-to-hint", "1"}, {"audio-routing-labels", "ui.routing"}});
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(test::str(ruler->getAttrString("hint")), c.expected);
  }
}

TEST_F(CRulerTest, RulerAreaColourIsReadOnceAndRunsNeedAFont) {
  CDecibelRuler r;
  ASSERT_NE(r.area, nullptr);
  EXPECT_EQ(test::str(r.area->getColorSlot()->getTable().slotName(0)), "Text");
  ASSERT_EQ(errorLines(r.area->setAttrString(CString("text-color"), CString("RulerLabel"), true)),
            std::vector<std::string>{});
  EXPECT_EQ(test::str(r.area->getColorSlot()->getTable().slotName(0)), "Text");
  EXPECT_TRUE(r.area->prepareDraw());
  r.area->labelRuns[0]->font = nullptr;
  EXPECT_FALSE(r.area->prepareDraw());
}

} // namespace
} // namespace orv
