// The simple slider on the recording sink and a recording client connector:
// the knob's place along the pit, presses that count only on the knob,
// double-click resets, drags at twice the drag precision with the cursor
// put back where the knob was grabbed, the wheel, hover, and what is drawn.

#include "UI/Controls/CSimpleSlider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CKnobTestSupport.h"
#include "Other/CImage.h"
#include "Other/CLinearBitmap.h"
#include "Support/CScratchStores.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("simpleslider"));

// One opaque colour (0xRRGGBB) per image.
constexpr uint32_t kKnobRed = 0xFF0000, kDraggedGreen = 0x00FF00, kShadowBlue = 0x0000FF;
constexpr uint32_t kPitGreys[3] = {0x404040, 0x606060, 0x808080};

class CSimpleSliderTest : public CKnobFixture {
protected:
  void SetUp() override {
    CKnobFixture::SetUp();
    tag("ui:simple-slider", &CSimpleSlider::create, &CSimpleSlider::registerEvents);
    for (const char* name : {"CSSliderBar", "CSSliderBarPit", "Shadow"})
      make(palette, "ui:dynamic-color", name, {{"tone", "808080"}});
    // "HSlider": knob 12 x 16, dragged knob, pit 4 x 4, 8 x 4, 4 x 4, shadow 16 x 20.
    CObject* group = make(ui, "core:object", "is", {});
    CImageSet& set = static_cast<CImageSetObject*>(make(group, "imageset", "csurface", {}))->set;
    addImage(set, 12, 16, kKnobRed);
    addImage(set, 12, 16, kDraggedGreen);
    addImage(set, 4, 4, kPitGreys[0]);
    addImage(set, 8, 4, kPitGreys[1]);
    addImage(set, 4, 4, kPitGreys[2]);
    addImage(set, 16, 20, kShadowBlue);
    set.names.set(CString("HSlider"), 0, 5);
    CParamBridge* b = bridge("brightness-bridge", "plugin.brightness");
    inform(b, CParamFixture());
  }
  static void addImage(CImageSet& set, int32_t w, int32_t h, uint32_t rgb) {
    std::vector<uint32_t> pixels(size_t(w) * h, 0xFF000000u | rgb);
    ASSERT_EQ(set.addImage()->addLayer()->data.setPixels(w, h, 0, 0, 1.0, 0, 4, 255, pixels.data(), 32), nullptr);
  }

  // A slider made the way a data set makes it, at rect (window pixels).
  CSimpleSlider* slider(const char* name, CViewRect rect, const Attrs& attrs = {}) {
    auto* box = static_cast<CView*>(make(window, "ui:view", name, {}));
    box->getArea().setRect(rect);
    window->getAreaGraph()->queueChanged(&box->getArea());
    CObject* made = nullptr;
    EXPECT_EQ(box->addChild(made, CString("ui:simple-slider"), CString("slider"), false), nullptr);
    auto* s = static_cast<CSimpleSlider*>(made);
    for (const auto& [a, v] : merged({{"image-set", "ui.is.csurface"},
                                      {"image-set-range", "HSlider"},
                                      {"multichange-display", ".multichange-display"}},
                                     attrs))
      EXPECT_EQ(s->setAttrStringFromDataSet(CString(a.c_str()), CString(v.c_str()), false), nullptr);
    EXPECT_EQ(takeMessage(s->init()), "");
    make(s, "ui:ui-param", "ui-param", {{"bridge", "ui.brightness-bridge"}, {"group-selector", "ui.groupsel"}});
    make(s, "ui:multichange-display", "multichange-display", {});
    make(s, "ui:ui-param-controller", "ui-param-controller",
         {{"ui-param", "^ui-param"},
          {"interface-client", "ui.interface-client"},
          {"is-vertical", s->getAttrBool("is-vertical") ? "true" : "false"},
          {"sensitivity", "1.0"},
          {"timer-tag", "ui:update-timer"}});
    EXPECT_EQ(takeMessage(s->postInit()), "");
    EXPECT_EQ(takeMessage(s->initChilds()), "");
    EXPECT_EQ(takeMessage(s->runPendingAttrHandlers()), "");
    s->getArea().setRect(rect);
    window->getAreaGraph()->queueChanged(&s->getArea());
    EXPECT_EQ(takeMessage(window->updateLayout()), "");
    return s;
  }
  static double normValue(CSimpleSlider* s) {
    return s->getController()->getUIParam()->getNormValue(0, -1)[0];
  }
  static void setValue(CSimpleSlider* s, double v) {
    s->getController()->getUIParam()->setNormValue(0, -1, rec(v));
  }
  // The colour at a window pixel after a paint of the whole window.
  static uint32_t colourAt(CSimpleSlider* s, int x, int y) {
    EXPECT_TRUE(s->runPrepareDraw());
    CLinearBitmap bitmap;
    EXPECT_EQ(bitmap.resize(400, 300, true), nullptr);
    s->paint(CPaintContext{&bitmap, 0, 0, CIntRect{0, 0, 400, 300}, 0});
    const uint8_t* p = bitmap.pixel(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

TEST_F(CSimpleSliderTest, TheKnobRunsFromHalfItsSizeOverTheTravel) {
  struct Case {
    const char* name;
    bool vertical;
    double value;
    int knobX, knobY;
  } cases[] = {
      // 100 x 20 at (20, 30): knob 12 x 16, travel 88, centred across at y 30 + 10.
      {"horizontal, value 0", false, 0.0, 20 + 6, 40},
      {"horizontal, value 1", false, 1.0, 20 + 6 + 88, 40},
      {"horizontal, value 0.25", false, 0.25, 20 + 28, 40},
      // 20 x 100 at (20, 30): travel 84, centred across at x 20 + 10.
      {"vertical, value 0", true, 0.0, 30, 30 + 8},
      {"vertical, value 1", true, 1.0, 30, 30 + 8 + 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSimpleSlider* s = slider(c.name, c.vertical ? CViewRect{20, 30, 20, 100} : CViewRect{20, 30, 100, 20},
                              {{"is-vertical", c.vertical ? "true" : "false"}});
    setValue(s, c.value);
    EXPECT_DOUBLE_EQ(s->getValue(), c.value);
    EXPECT_TRUE(s->runPrepareDraw());
    EXPECT_EQ(s->getTrackOriginX(), 20);
    EXPECT_EQ(s->getTrackOriginY(), 30);
    EXPECT_EQ(s->getKnobX(), c.knobX);
    EXPECT_EQ(s->getKnobY(), c.knobY);
  }
  // The pit in three layers along the view: the caps' lengths at the ends.
  CSimpleSlider* s = slider("pit", {20, 30, 100, 20});
  const CIntRect layers[3] = {{20, 30, 4, 20}, {24, 30, 92, 20}, {116, 30, 4, 20}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(s->getPaintLayer(s->getPitLayer(i))->rect, layers[i]) << i;
  setValue(s, 1.0);  // the knob over the end cap
  EXPECT_EQ(colourAt(s, 21, 40), kPitGreys[0]);
  EXPECT_EQ(colourAt(s, 30, 40), kPitGreys[1]) << "the middle repeats along the pit";
  EXPECT_EQ(colourAt(s, 60, 40), kPitGreys[1]);
  setValue(s, 0.0);  // the knob over the start cap
  EXPECT_EQ(colourAt(s, 118, 40), kPitGreys[2]);
  EXPECT_EQ(colourAt(s, 60, 37), 0u) << "the pit is 4 pixels high, centred";
}

TEST_F(CSimpleSliderTest, ItsCompactSizeIsTheKnobs) {
  for (double scale : {1.0, 2.0}) {
    window->getArea().setScale(scale, 1.0);
    CSimpleSlider* s = slider(scale == 1.0 ? "one" : "two", {0, 0, 100 * scale, 20 * scale});
    ASSERT_EQ(takeMessage(s->updateContentSize()), "");
    EXPECT_DOUBLE_EQ(s->getAttrDouble("compact-width"), 12) << scale;
    EXPECT_DOUBLE_EQ(s->getAttrDouble("compact-height"), 16) << scale;
  }
}

TEST_F(CSimpleSliderTest, OnlyAPressOnTheKnobCounts) {
  CSimpleSlider* s = slider("a", {20, 30, 100, 20});
  setValue(s, 0.25);  // the knob at x 48 of the window, 28 of the view
  struct Case {
    const char* name;
    double x, y;
    bool counts;
  } cases[] = {
      {"on the pit, away from the knob", 80, 10, false},
      {"just outside 0.4 x the knob's width", 28 + 4.81, 10, false},
      {"just outside 0.4 x its height", 28, 10 + 6.41, false},
      {"on the edge of the hot rectangle", 28 + 4.8, 10 - 6.4, true},
      {"on the knob point", 28, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    take();
    EXPECT_EQ(run(s, "mouse-press", {{"x", num(c.x)}, {"y", num(c.y)}, {"button", "76"}}), "");
    EXPECT_EQ(s->getController()->isDragging(), c.counts);
    EXPECT_EQ(run(s, "mouse-release", {{"x", num(c.x)}, {"y", num(c.y)}}), "");
    EXPECT_DOUBLE_EQ(normValue(s), 0.25) << "a press alone moves nothing";
    if (!c.counts) {
      EXPECT_EQ(take(), std::vector<std::string>{});
    }
  }
}

TEST_F(CSimpleSliderTest, ADoubleClickOnTheKnobResetsWithoutADrag) {
  CSimpleSlider* s = slider("a", {20, 30, 100, 20});
  setValue(s, 0.25);
  take();
  EXPECT_EQ(run(s, "mouse-press", {{"x", "28"}, {"y", "10"}, {"is-double-click", "true"}}), "");
  EXPECT_FALSE(s->getController()->isDragging());
  const std::vector<std::string> lines = take();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("reset-param", 0) == 0; }),
            1);
  EXPECT_EQ(run(s, "mouse-press", {{"x", "80"}, {"y", "10"}, {"is-double-click", "true"}}), "");
  EXPECT_EQ(take(), std::vector<std::string>{}) << "off the knob nothing resets";
}

TEST_F(CSimpleSliderTest, ADragMovesTwiceTheDragPrecisionPerPointAndPutsTheCursorBackOnTheKnob) {
  struct Case {
    const char* name;
    double pixelRatio;
    bool settings;
    double scale;  // of the drag: value per window pixel
  } cases[] = {
      {"drag precision 0.001", 1, true, 2 * 0.001},
      {"pixel ratio 2", 2, true, 2 * 0.001 / 2},
      {"without the settings: precision 1", 1, false, 2.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->getArea().setScale(c.pixelRatio, c.pixelRatio);
    sink.pixelRatio = c.pixelRatio;
    if (!c.settings)
      settings->destroy();
    CSimpleSlider* s = slider(("s" + std::to_string(n++)).c_str(), {20, 30, 100, 20});
    setValue(s, 0.25);
    ASSERT_TRUE(s->runPrepareDraw());
    const int kx = s->getKnobX() - 20, ky = s->getKnobY() - 30;
    sink.movePointer(20 + kx + 2, 30 + ky + 1, false);
    EXPECT_EQ(run(s, "mouse-press", {{"x", num(kx + 2)}, {"y", num(ky + 1)}, {"button", "76"}}), "");
    ASSERT_TRUE(s->getController()->isDragging());
    EXPECT_DOUBLE_EQ(s->getController()->getDragInfo().valueScale, c.scale);
    if (c.settings) {
      // While dragging the knob shows image 1 and no shadow.
      EXPECT_EQ(colourAt(s, s->getKnobX(), s->getKnobY()), kDraggedGreen);
      EXPECT_EQ(colourAt(s, s->getKnobX() + int(s->getKnobWidth() / 2) + 1, s->getKnobY()), kPitGreys[1]);
      sink.movePointer(sink.pointerX + 10, sink.pointerY + 3, false);
      EXPECT_EQ(run(s, "mouse-move", {{"x", "0"}, {"y", "0"}}), "");
      EXPECT_NEAR(normValue(s), 0.25 + 10 * c.scale, 1e-12) << "only the axis counts";
    }
    EXPECT_EQ(run(s, "mouse-release", {{"x", "0"}, {"y", "0"}}), "");
    EXPECT_FALSE(s->getController()->isDragging());
    ASSERT_TRUE(s->runPrepareDraw());
    EXPECT_DOUBLE_EQ(sink.pointerX, s->getKnobX() + 2.0);
    EXPECT_DOUBLE_EQ(sink.pointerY, s->getKnobY() + 1.0);
    EXPECT_TRUE(s->isHovered());
    window->getArea().setScale(1, 1);
    sink.pixelRatio = 1;
  }
}

TEST_F(CSimpleSliderTest, TheWheelStepsAndHoverFollowsThePointer) {
  CSimpleSlider* s = slider("a", {20, 30, 100, 20});
  setValue(s, 0.25);
  EXPECT_EQ(run(s, "mouse-wheel", {{"delta", "1"}}), "");
  EXPECT_NEAR(normValue(s), 0.25 + settings->wheelPrecision, 1e-12);
  setValue(s, 0.25);
  ASSERT_TRUE(s->runPrepareDraw());
  EXPECT_EQ(run(s, "mouse-move", {{"x", "28"}, {"y", "10"}}), "");
  EXPECT_TRUE(s->isHovered());
  EXPECT_EQ(run(s, "mouse-move", {{"x", "60"}, {"y", "10"}}), "");
  EXPECT_FALSE(s->isHovered());
  EXPECT_EQ(run(s, "mouse-move", {{"x", "28"}, {"y", "10"}}), "");
  EXPECT_EQ(run(s, "mouse-exit"), "");
  EXPECT_FALSE(s->isHovered());
}

TEST_F(CSimpleSliderTest, TheShadowFlagIsABoolAndRedrawsTheWholeView) {
  const struct {
    const char* text;
    bool hidden;
  } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}, {"maybe", false}};
  CSimpleSlider* s = slider("a", {20, 30, 100, 20});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // From the opposite state, so that a handler storing nothing fails.
    ASSERT_EQ(s->setAttrString(CString("ui-style-shadow-hidden"), CString(c.hidden ? "0" : "1"), true), nullptr);
    s->clearDirty();
    ASSERT_EQ(s->setAttrString(CString("ui-style-shadow-hidden"), CString(c.text), true), nullptr);
    EXPECT_EQ(s->isShadowHidden(), c.hidden);
    EXPECT_TRUE(s->isWholeDirty());
  }
}

TEST_F(CSimpleSliderTest, TheShadowShowsUnlessHidden) {
  for (const char* hidden : {"false", "true"}) {
    SCOPED_TRACE(hidden);
    CSimpleSlider* s = slider(hidden, {20, 30, 100, 20}, {{"ui-style-shadow-hidden", hidden}});
    setValue(s, 0.5);
    EXPECT_EQ(s->isShadowHidden(), std::string(hidden) == "true");
    ASSERT_TRUE(s->runPrepareDraw());
    EXPECT_EQ(colourAt(s, s->getKnobX(), s->getKnobY()), kKnobRed);
    // Beside and above the knob only the shadow reaches.
    EXPECT_EQ(colourAt(s, s->getKnobX() + int(s->getKnobWidth() / 2) + 1, s->getKnobY()), s->isShadowHidden() ? kPitGreys[1] : kShadowBlue);
    EXPECT_EQ(colourAt(s, s->getKnobX(), s->getKnobY() - 9), s->isShadowHidden() ? 0u : kShadowBlue);
  }
}

} // namespace
} // namespace orv::test
