// orvtool render: the golden pictures, byte for byte, in one pass and in
// sectors; scales; one-line errors for bad input.
//
// A golden that no longer matches on purpose is renewed by running this
// test with ORV_UPDATE_GOLDEN=1 (it writes the new pictures into
// Tools/orvtool/Render); look at them before committing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "Core/CByteArray.h"
#include "Other/CFont.h"
#include "OrvtoolTestSupport.h"

namespace orv::test {
namespace {

const std::string kGolden = ORV_RENDER_GOLDEN;

class OrvtoolRenderTest : public COrvtoolFixture {
protected:
  OrvtoolRenderTest() : COrvtoolFixture("render") {}

  void SetUp() override {
    COrvtoolFixture::SetUp();
    ASSERT_EQ(std::system(("mkdir -p '" + path("res") + "'").c_str()), 0);
    const ToolRun packed = orvtool({"is", kGolden + "/frame", path("res/frame.is")});
    ASSERT_EQ(packed.status, 0) << packed.err;
    // The same set trimmed (res) and whole (whole): the same pictures.
    ASSERT_EQ(orvtool({"is", kGolden + "/trim", path("res/trim.is")}).status, 0);
    ASSERT_EQ(std::system(("mkdir -p '" + path("whole") + "'").c_str()), 0);
    const ToolRun whole = orvtool({"is", kGolden + "/trim", path("whole/trim.is"), "--no-trim"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (const char* set : {"knobstrip", "knobglow", "knob2", "knob4"}) {
      const ToolRun knobArt = orvtool({"is", kGolden + "/" + set, path(std::string("res/") + set + ".is")});
      ASSERT_EQ(knobArt.status, 0) << knobArt.err;
    }
    const ToolRun baked = orvtool({"fnt", std::string(ORV_DEJAVU_DIR) + "/DejaVuSans.ttf", "11", path("res/base.fnt")});
    ASSERT_EQ(baked.status, 0) << baked.err;
  }
  ToolRun render(const std::string& fragment, const std::string& out, const std::vector<std::string>& extra = {},
                 const std::string& resources = "res") {
    std::vector<std::string> args{"render", kGolden + "/" + fragment, path(out), "--resources", path(resources)};
    args.insert(args.end(), extra.begin(), extra.end());
    return orvtool(args);
  }
  // Renders the fragment at the scale in one pass and in sectors and
  // compares both with the golden picture.
  void expectGolden(const std::string& fragment, const std::string& golden, const std::string& scale) {
    const ToolRun whole = render(fragment, "whole.png", {"--scale", scale});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    const std::string picture = contentOf(path("whole.png"));
    if (std::getenv("ORV_UPDATE_GOLDEN") != nullptr)
      writeContent(kGolden + "/" + golden, picture);
    EXPECT_TRUE(picture == contentOf(kGolden + "/" + golden))
        << fragment << " at scale " << scale << " differs from " << golden;
    for (const char* sectors : {"2", "3", "7"}) {
      const ToolRun split = render(fragment, "split.png", {"--scale", scale, "--sectors", sectors});
      ASSERT_EQ(split.status, 0) << split.err;
      EXPECT_TRUE(contentOf(path("split.png")) == picture) << fragment << " in " << sectors << " sectors";
    }
  }
};

TEST_F(OrvtoolRenderTest, FramesMatchTheirGoldenWholeAndInSectors) {
  expectGolden("frames.xml", "frames.png", "1");
  expectGolden("frames.xml", "frames@2.png", "2");
}

TEST_F(OrvtoolRenderTest, FrameCaptionAndPictureMatchTheirGoldenWholeAndInSectors) {
  expectGolden("panel.xml", "panel.png", "1");
  expectGolden("panel.xml", "panel@2.png", "2");
}

// Edges far beyond the int32 range of pixels stop at its ends: the window
// shows the same as with edges just outside it, and nothing converts out of
// range (the sanitizer build stops at that).
TEST_F(OrvtoolRenderTest, ViewsFarBeyondThePixelRangeRenderAsTheirVisiblePart) {
  const struct {
    const char* what;
    const char* far;
    const char* near;
  } cases[] = {
      {"right edge at 4.0e9", R"(placement="left" width="4.0e9")", R"(placement="left" width="1000")"},
      {"left edge at -4.0e9", R"(placement="overlay" outer-border="L-4.0e9" width="4.00000002e9" height="20")",
       R"(placement="overlay" outer-border="L-1000" width="1020" height="20")"},
      {"bottom edge at 1e300", R"(placement="top" height="1e300")", R"(placement="top" height="1000")"},
  };
  auto fragment = [](const std::string& frame) {
    return "<dataset width=\"40\" height=\"30\" palette=\"ui.win.palette\">\n"
           "  <ui:dynamic-palette name=\"palette\"><ui:dynamic-color name=\"Edge\" tone=\"c0d0e0\"/></ui:dynamic-palette>\n"
           "  <ui:frame-base name=\"far\" " + frame + " image-set=\"ui.win.is.frame\" color=\"Edge\" has-borders=\"1\">\n"
           "    <ui:picture name=\"dot\" placement=\"full\" image-set=\"ui.win.is.frame\" image-set-range=\"Dot\"\n"
           "                pic-alignment-h=\"center\" pic-alignment-v=\"center\"/>\n"
           "  </ui:frame-base>\n"
           "</dataset>\n";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeContent(path("far.xml"), fragment(c.far));
    writeContent(path("near.xml"), fragment(c.near));
    for (const char* scale : {"1", "2"}) {
      const std::vector<std::string> extra = {"--resources", path("res"), "--scale", scale, "--sectors", "3"};
      std::vector<std::string> far = {"render", path("far.xml"), path("far.png")};
      std::vector<std::string> near = {"render", path("near.xml"), path("near.png")};
      far.insert(far.end(), extra.begin(), extra.end());
      near.insert(near.end(), extra.begin(), extra.end());
      const ToolRun farRun = orvtool(far);
      ASSERT_EQ(farRun.status, 0) << farRun.err;
      EXPECT_EQ(farRun.err, "");
      ASSERT_EQ(orvtool(near).status, 0);
      EXPECT_TRUE(contentOf(path("far.png")) == contentOf(path("near.png"))) << "at scale " << scale;
    }
  }
}

TEST_F(OrvtoolRenderTest, TrimmedLayersDrawAsTheWholeOnesAtBothScales) {
  for (const auto& [scale, golden] : {std::pair{"1", "trim.png"}, {"2", "trim@2.png"}}) {
    expectGolden("trim.xml", golden, scale);
    const ToolRun whole = render("trim.xml", "untrimmed.png", {"--scale", scale}, "whole");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_TRUE(contentOf(path("untrimmed.png")) == contentOf(kGolden + "/" + golden))
        << "the untrimmed set at scale " << scale << " draws another picture";
  }
  // The packed sets do differ: one holds the cropped layers.
  EXPECT_LT(contentOf(path("res/trim.is")).size(), contentOf(path("whole/trim.is")).size());
}

// The sum of squared steps between neighbouring pixels' green values in the
// rows top to bottom of a PNG: how sharp its edges are.
double edgeEnergy(const std::string& file, int32_t top, int32_t bottom) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return -1;
  const int32_t w = int32_t(image.width);
  auto g = [&](int32_t x, int32_t y) { return double(rgb[(size_t(y) * w + x) * 3 + 1]); };
  double sum = 0;
  for (int32_t y = top; y + 1 < bottom; ++y)
    for (int32_t x = 0; x + 1 < w; ++x)
      sum += std::pow(g(x + 1, y) - g(x, y), 2) + std::pow(g(x, y + 1) - g(x, y), 2);
  return sum;
}

TEST_F(OrvtoolRenderTest, TextAtScale2IsDrawnFromItsOwnLayersAndIsSharper) {
  // The same font with only its scale-1 layers: text enlarged as before.
  CFont font;
  CByteArray bytes;
  const std::string baked = contentOf(path("res/base.fnt"));
  bytes.assign(baked.data(), int32_t(baked.size()));
  ASSERT_EQ(font.loadMemory(bytes), nullptr);
  for (int32_t i = 0; i < font.images.imageCount(); ++i) {
    CImage* glyph = font.images.image(i);
    if (glyph->layerCount() == 2) {
      EXPECT_EQ(glyph->layer(1)->data.scale, 2.0);
      glyph->layers.removeAt(1);
    }
  }
  CByteArray saved;
  ASSERT_EQ(font.saveMemory(saved), nullptr);
  ASSERT_EQ(std::system(("mkdir -p '" + path("one") + "' && cp '" + path("res/frame.is") + "' '" + path("one") + "'").c_str()), 0);
  writeContent(path("one/base.fnt"), std::string(reinterpret_cast<const char*>(saved.data()), size_t(saved.length())));
  ASSERT_EQ(render("panel.xml", "sharp.png", {"--scale", "2"}).status, 0);
  ASSERT_EQ(render("panel.xml", "soft.png", {"--scale", "2"}, "one").status, 0);
  // The caption "Delay" sits in the panel's top 15 units.
  const double sharp = edgeEnergy(path("sharp.png"), 0, 30), soft = edgeEnergy(path("soft.png"), 0, 30);
  ASSERT_GT(soft, 0);
  EXPECT_GE(sharp, 1.2 * soft) << "edge energy " << sharp << " against " << soft << " enlarged";
  // At scale 1 both fonts draw the same picture.
  ASSERT_EQ(render("panel.xml", "one@1.png", {}, "one").status, 0);
  EXPECT_TRUE(contentOf(path("one@1.png")) == contentOf(kGolden + "/panel.png"));
}

// text with the first "from" replaced by "to".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// The RGB of a PNG's pixel; -1s when it cannot be read.
std::vector<int> pixelOf(const std::string& file, int32_t x, int32_t y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    return {-1, -1, -1};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return {-1, -1, -1};
  const uint8_t* p = &rgb[(size_t(y) * image.width + size_t(x)) * 3];
  return {p[0], p[1], p[2]};
}

TEST_F(OrvtoolRenderTest, KnobsDrawTheirValueAfterTheEventsAndClocksGiven) {
  const std::vector<std::string> hover{"--clock", "1", "--event", ".knob", "mouse-move", "x=12", "y=12"};
  auto with = [&](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    const char* name;
    const char* fragment;
    std::vector<std::string> extra;
    std::vector<int> centre;
  } cases[] = {
      // The strip's frame i is grey 20 x i (blue one higher).
      {"strip at 0.5: frame 5", "knobstrip.xml", {}, {100, 100, 101}},
      {"a wheel notch first: 0.7, frame 7", "knobstrip.xml", {"--event", ".knob", "mouse-wheel", "delta=1"},
       {140, 140, 141}},
      {"two notches in order", "knobstrip.xml",
       {"--event", ".knob", "mouse-wheel", "delta=1", "--event", ".knob", "mouse-wheel", "delta=-2"}, {60, 60, 61}},
      // The glow is drawn at its level x 0.5 over black.
      {"no hover, no glow", "knobglow.xml", {}, {0, 0, 0}},
      {"hovered, no time yet", "knobglow.xml", hover, {0, 0, 0}},
      {"hovered, 0.075 s later", "knobglow.xml", with(hover, {"--clock", "1.075", "--event", ".knob", "window-render"}),
       {63, 63, 63}},
      {"hovered, faded in", "knobglow.xml", with(hover, {"--clock", "2", "--event", ".knob", "window-render"}),
       {127, 127, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = render(c.fragment, "knob.png", c.extra);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(pixelOf(path("knob.png"), 12, 12), c.centre);
  }
}

// A button idle, hovered, pushed (hovered and held), active (clicked, the
// pointer away) and disabled, and the A/B switch in A (in every picture but
// the last) and in B after a click, at scales 1 and 2, whole and in 3
// sectors, against their goldens.
TEST_F(OrvtoolRenderTest, ButtonLooksAndTheABSwitchMatchTheirGoldenWholeAndInSectors) {
  writeContent(path("disabled-button.xml"),
               replaced(contentOf(kGolden + "/button.xml"), "title=\"On\"", "is-disabled=\"true\" title=\"On\""));
  const std::vector<std::string> enter{"--event", ".button", "mouse-enter-top"};
  const std::vector<std::string> press{"--event", ".button", "mouse-press"};
  const std::vector<std::string> release{"--event", ".button", "mouse-release"};
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    const char* look;
    std::vector<std::string> extra;
  } looks[] = {
      {"idle", {}},
      {"hover", enter},
      {"pushed", with(enter, press)},
      {"active", with(press, release)},
      {"disabled", enter},
      {"ab-b", {"--event", ".ab", "mouse-press", "--event", ".ab", "mouse-release"}},
  };
  for (const auto& look : looks) {
    for (const char* scale : {"1", "2"}) {
      SCOPED_TRACE(std::string("button ") + look.look + " at " + scale);
      const bool disabled = std::string(look.look) == "disabled";
      const std::string fragment = disabled ? path("disabled-button.xml") : kGolden + "/button.xml";
      const std::string golden = kGolden + "/button-" + look.look + (scale[0] == '2' ? "@2" : "") + ".png";
      std::vector<std::string> args{"render", fragment, path("button.png"), "--resources", path("res"), "--scale", scale};
      args.insert(args.end(), look.extra.begin(), look.extra.end());
      const ToolRun whole = orvtool(args);
      ASSERT_EQ(whole.status, 0) << whole.err;
      EXPECT_EQ(whole.err, "");
      const std::string picture = contentOf(path("button.png"));
      if (std::getenv("ORV_UPDATE_GOLDEN") != nullptr)
        writeContent(golden, picture);
      EXPECT_TRUE(picture == contentOf(golden)) << "differs from " << golden;
      args.push_back("--sectors");
      args.push_back("3");
      ASSERT_EQ(orvtool(args).status, 0);
      EXPECT_TRUE(contentOf(path("button.png")) == picture) << "in 3 sectors";
    }
  }
  // Every look differs from the idle one.
  for (const char* look : {"hover", "pushed", "active", "disabled", "ab-b"})
    EXPECT_FALSE(contentOf(kGolden + "/button-idle.png") == contentOf(kGolden + "/button-" + look + ".png")) << look;
  EXPECT_FALSE(contentOf(kGolden + "/button-hover.png") == contentOf(kGolden + "/button-pushed.png"));
}

// The layered and the toothed knob at 0, 0.5 and 1, hovered (the glow
// faded in) and disabled (element -1), at scales 1 and 2, whole and in 3
// sectors, against their goldens.
TEST_F(OrvtoolRenderTest, KnobStylesMatchTheirGoldenWholeAndInSectors) {
  writeContent(path("disabled2.xml"), replaced(contentOf(kGolden + "/knob2.xml"), "placement=", "element=\"-1\" placement="));
  writeContent(path("disabled4.xml"), replaced(contentOf(kGolden + "/knob4.xml"), "placement=", "element=\"-1\" placement="));
  const struct {
    const char* look;
    std::vector<std::string> extra;  // {centre} is the knob's centre in pixels
  } looks[] = {
      {"0", {"--event", ".knob", "mouse-wheel", "delta=-2.5"}},
      {"0.5", {}},
      {"1", {"--event", ".knob", "mouse-wheel", "delta=2.5"}},
      {"hovered",
       {"--clock", "1", "--event", ".knob", "mouse-move", "x={centre}", "y={centre}", "--clock", "2", "--event", ".knob",
        "window-render"}},
      {"disabled", {}},
  };
  for (const char* style : {"2", "4"}) {
    for (const auto& look : looks) {
      for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("knob") + style + " " + look.look + " at " + scale);
        const bool disabled = std::string(look.look) == "disabled";
        const std::string fragment = disabled ? path(std::string("disabled") + style + ".xml")
                                              : kGolden + "/knob" + style + ".xml";
        std::vector<std::string> extra{"--scale", scale};
        for (const std::string& a : look.extra)
          extra.push_back(replaced(a, "{centre}", std::to_string(16 * std::stoi(scale))));
        const std::string golden = kGolden + "/knob" + style + "-" + look.look + (scale[0] == '2' ? "@2" : "") + ".png";
        std::vector<std::string> args{"render", fragment, path("knob.png"), "--resources", path("res")};
        args.insert(args.end(), extra.begin(), extra.end());
        const ToolRun whole = orvtool(args);
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(whole.err, "");
        const std::string picture = contentOf(path("knob.png"));
        if (std::getenv("ORV_UPDATE_GOLDEN") != nullptr)
          writeContent(golden, picture);
        EXPECT_TRUE(picture == contentOf(golden)) << "differs from " << golden;
        args.push_back("--sectors");
        args.push_back("3");
        ASSERT_EQ(orvtool(args).status, 0);
        EXPECT_TRUE(contentOf(path("knob.png")) == picture) << "in 3 sectors";
      }
    }
  }
  EXPECT_FALSE(contentOf(kGolden + "/knob2-0.5.png") == contentOf(kGolden + "/knob2-hovered.png")) << "the glow shows";
  EXPECT_FALSE(contentOf(kGolden + "/knob2-0.5.png") == contentOf(kGolden + "/knob2-disabled.png"));
  EXPECT_FALSE(contentOf(kGolden + "/knob4-0.png") == contentOf(kGolden + "/knob4-1.png"));
}

TEST_F(OrvtoolRenderTest, BadInputGivesOneLineErrors) {
  writeContent(path("unknown.xml"), "<dataset width=\"10\" height=\"10\">\n  <ui:nope name=\"x\"/>\n</dataset>\n");
  writeContent(path("broken.xml"), "<dataset width=\"10\"\n");
  writeContent(path("nosize.xml"), "<dataset><ui:view name=\"v\"/></dataset>\n");
  writeContent(path("badsize.xml"), "<dataset width=\"nan\" height=\"10\"/>\n");
  writeContent(path("huge.xml"), "<dataset width=\"9000\" height=\"10\"/>\n");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"render", path("unknown.xml"), path("o.png")}, 1, "unknown.xml:2: unknown tag 'ui:nope'"},
      {{"render", path("broken.xml"), path("o.png")}, 1, "broken.xml:"},
      {{"render", path("nosize.xml"), path("o.png")}, 1, "has no size"},
      {{"render", path("badsize.xml"), path("o.png")}, 1, "width"},
      {{"render", path("missing.xml"), path("o.png")}, 1, "missing.xml"},
      {{"render", path("huge.xml"), path("o.png")}, 1, "9000 x 10 pixels is too large"},
      {{"render", path("nosize.xml"), path("o.png"), "--scale", "0"}, 2, "--scale"},
      {{"render", path("nosize.xml"), path("o.png"), "--scale", "inf"}, 2, "scale"},
      {{"render", path("nosize.xml"), path("o.png"), "--sectors", "0"}, 2, "--sectors"},
      {{"render", path("nosize.xml"), path("o.png"), "--resources", path("none")}, 1, "resource folder"},
      {{"render", path("nosize.xml"), path("o.png"), "--clock", "-1"}, 2, "--clock"},
      {{"render", path("nosize.xml"), path("o.png"), "--clock", "soon"}, 2, "--clock"},
      {{"render", path("nosize.xml"), path("o.png"), "--clock"}, 2, "--clock"},
      {{"render", path("nosize.xml"), path("o.png"), "--event", ".v"}, 2, "--event needs a view"},
      {{"render", path("nosize.xml"), path("o.png"), "--event", ".v", "mouse-wheel", "delta"}, 2, "FIELD=VALUE"},
      {{"render", kGolden + "/knobstrip.xml", path("o.png"), "--resources", path("res"), "--event", ".none",
        "mouse-enter"},
       1, "no view '.none'"},
  };
  for (const auto& c : cases) {
    const ToolRun run = orvtool(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  const std::vector<std::string> made = files();
  EXPECT_TRUE(std::find(made.begin(), made.end(), "o.png") == made.end()) << "no picture for bad input";
}

} // namespace
} // namespace orv::test
