// The output section's rulers as the interface data set holds them: the
// decibel ruler under the level meter, on the span the meter's lamps set,
// shows the twelve labels of -60 to 6 dB with its end and zero hairlines at
// the span's ends and at 0 dB, at scales 1 and 2, and paints them; the
// channel ruler's hint names the channels (none yet).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Other/CLinearBitmap.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Support/TestText.h"
#include "UI/CHeadlessRender.h"
#include "UI/CView.h"
#include "UI/Controls/CLevelMeter.h"
#include "UI/Controls/CRuler.h"
#include "UI/Controls/CRulerArea.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

class ProductOutputRulersTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    test::CPluginFixture::SetUp();
  }
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
    plat::CMainLoop::instance().reset();
  }

  test::CInterfaceRoot ui;
};

TEST_F(ProductOutputRulersTest, TheDecibelRulerLabelsTheMeterAtEveryScale) {
  const struct {
    double scale;
    std::vector<int32_t> columns;  // kind 3 hairlines, from the meter's left edge
  } cases[] = {{1.0, {199, 0, 181}}, {2.0, {399, 0, 363}}};
  const Strings labels = {"6", "-60", "0", "-12", "-24", "-36", "-48", "-6", "-18", "-30", "-42", "-54"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    ui.close();
    ASSERT_EQ(ui.build(instance().root, c.scale), Strings{});
    auto* window = ui.find<CView>("ui.main-window");
    auto* meter = ui.find<CView>("ui.main-window.meter-out.level-meter");
    auto* ruler = ui.find<CRuler>("ui.main-window.meter-out.ruler-scale");
    auto* area = ui.find<CRulerArea>("ui.main-window.meter-out.ruler-scale.label-area");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(ruler, nullptr);
    ASSERT_NE(area, nullptr);
    CLinearBitmap picture;
    ASSERT_EQ(errorLines(CHeadlessRender::render(window, picture, 0, 0)), Strings{});

    const CIntRect m = meter->getArea().getPixelRect();
    EXPECT_EQ(m.width, int32_t(200 * c.scale));
    EXPECT_DOUBLE_EQ(ruler->scale.maxPos, 200 * c.scale - 1);
    // The span is the meter's: 50 lamps of 4 units, the scale from the
    // first lamp's start to the last one's end.
    auto* levels = dynamic_cast<CLevelMeter*>(meter);
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(ruler->isRangeExternal);
    EXPECT_EQ(levels->lampCount, 50);
    EXPECT_EQ(levels->lampLength(), int32_t(4 * c.scale));
    EXPECT_DOUBLE_EQ(ruler->scale.endPos, 0);
    Strings shown;
    for (const CCaptionRun* run : area->labelRuns)
      shown.push_back(str(run->text));
    EXPECT_EQ(shown, labels);
    ASSERT_EQ(ruler->hairlines[3].count(), 3);
    const int32_t lineRow = m.y + m.height + int32_t(3 * c.scale);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(ruler->hairlines[3][i].x - m.x, c.columns[size_t(i)]);
      // Painted from 3 (6) pixels below the meter, in the ruler colour.
      const uint8_t* lit = picture.pixel(ruler->hairlines[3][i].x, lineRow);
      const uint8_t* above = picture.pixel(ruler->hairlines[3][i].x, lineRow - 1);
      EXPECT_NE(std::vector<int>(lit, lit + 3), std::vector<int>(above, above + 3)) << i;
    }
    // The caption boxes: 13 x 30 units centred on their marks.
    const CCaptionRun* top = area->labelRuns[0];
    EXPECT_DOUBLE_EQ(top->width, 13 * c.scale);
    EXPECT_DOUBLE_EQ(top->height, 30 * c.scale);
    EXPECT_DOUBLE_EQ(top->y, m.y + m.height + 12 * c.scale);
  }
}

TEST_F(ProductOutputRulersTest, TheChannelRulerHintNamesNoChannelYet) {
  ASSERT_EQ(ui.build(instance().root, 1.0), Strings{});
  auto* channels = ui.find<CRuler>("ui.main-window.meter-out.ruler-channels");
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(str(channels->getAttrString("hint")), "Channels on the level meter: N/A");
  EXPECT_TRUE(channels->isVertical);
  EXPECT_EQ(channels->scale.labels.count(), 0);
}

} // namespace
} // namespace orv
