// The render pass into a real X window of a private Xvfb: the pixels read
// back with xcb_get_image equal the sectors' bitmaps, at pixel ratio 1 and
// halved for "is-retina-mode" on a display of factor 1; an Expose shows the
// last picture again; one changed view inside one sector is one put.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Platform/CClock.h"
#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowXcb.h"
#include "Platform/CPixelRows.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CFillProbeView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/CSectorMap.h"
#include "UI/CWindowRenderer.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("renderxcb"));

using Strings = std::vector<std::string>;
using test::errorLines;

class CWindowRendererXcbTest : public test::CViewTestFixture {
protected:
  static void SetUpTestSuite() {
    std::string error;
    server = new test::CXvfb();
    ASSERT_TRUE(server->start(error)) << error;
  }
  static void TearDownTestSuite() {
    plat::CXcbDisplay::instance().close();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server, nullptr);
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    ASSERT_EQ(CObject::registerCreators(test::kFillProbeRows), nullptr);
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    c = xtest.connection();
    const std::string resources = "Xft.dpi:\t96\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.data());
    ASSERT_TRUE(xtest.sync());
    display.close();
    plat::CDisplay::setCurrent(&display);
    tree.emplace();
  }
  void TearDown() override {
    tree.reset();
    plat::CDisplay::setCurrent(nullptr);
    display.close();
    if (cover != 0)
      xcb_destroy_window(c, cover);
    xtest.sync();
    test::CViewTestFixture::TearDown();
  }

  // A window of w x h points with the views given, shown and painted once.
  void open(int32_t w, int32_t h, const std::vector<std::string>& views, const test::CWindowTestTree::Attrs& renderer = {}) {
    ASSERT_EQ(tree->load({tree->window("win", {{"width", std::to_string(w)}, {"height", std::to_string(h)}}, renderer,
                                       nullptr, views)}),
              Strings{});
    root = tree->view("ui.win");
    window = tree->renderer("ui.win");
    ASSERT_NE(window, nullptr);
    native = dynamic_cast<plat::CNativeWindowXcb*>(window->getNativeWindow());
    ASSERT_NE(native, nullptr) << "the window is on the X display";
    ASSERT_NE(native->presenter(), nullptr);
    EXPECT_TRUE(native->presenter()->usesShm()) << "Xvfb offers MIT-SHM";
    // Shown: the server's Expose reaches the renderer, which paints.
    ASSERT_TRUE(pollUntil([&] { return native->putCount() > 0; }));
    ASSERT_EQ(paint(0, 0, w, h), Strings{});
  }
  std::string view(const std::string& name, const std::string& rgb, const test::CDataSetBuilder::Attrs& more = {}) {
    test::CDataSetBuilder::Attrs attrs{{"test-rgb", rgb}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    return tree->b.child("test:fill-probe", name, tree->b.element(attrs));
  }
  CView* child(const std::string& name) const { return tree->view(("ui.win." + name).c_str()); }
  void place(CView* v, const CViewRect& rect) {
    v->getArea().setRect(rect);
    root->getAreaGraph()->queueChanged(&v->getArea());
    ASSERT_EQ(errorLines(root->updateLayout()), Strings{});
  }
  Strings paint(double x, double y, double w, double h) {
    CAttrMap data;
    data.entry(CString("x")).setReal(x);
    data.entry(CString("y")).setReal(y);
    data.entry(CString("width")).setReal(w);
    data.entry(CString("height")).setReal(h);
    return errorLines(window->runEvent(CString("paint"), data));
  }
  bool pollUntil(const std::function<bool()>& done) {
    const uint64_t end = plat::CClock::systemNanos() + 5'000'000'000ull;
    while (!done()) {
      if (plat::CClock::systemNanos() >= end)
        return false;
      loop.pollWatches(50);
      loop.runPending();
    }
    return true;
  }
  // The picture as the sectors hold it, R, G, B, X (X 0).
  std::vector<uint8_t> picture() const {
    const CSectorMap* map = window->getSectorMap();
    const CIntRect& p = root->getArea().getPixelRect();
    std::vector<uint8_t> out(size_t(p.width) * p.height * 4);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) {
        const CSector* s = map->sectorAt(x / map->sectorWidth, y / map->sectorHeight);
        std::memcpy(&out[(size_t(y) * p.width + x) * 4], s->bitmap.pixel(x - s->position.x, y - s->position.y), 3);
      }
    return out;
  }
  // R, G, B, X into the order of Xvfb's visual (B, G, R, X).
  static std::vector<uint8_t> asVisual(const std::vector<uint8_t>& rgbx) {
    std::vector<uint8_t> out(rgbx.size());
    plat::CPixelRows::swizzle(rgbx.data(), out.data(), int32_t(rgbx.size() / 4), false, false);
    return out;
  }
  // The window's pixels as the server holds them, byte 3 cleared.
  std::vector<uint8_t> readBack() {
    display.afterReply();
    std::free(xcb_get_input_focus_reply(display.connection(), xcb_get_input_focus(display.connection()), nullptr));
    const int32_t w = native->pixelWidth(), h = native->pixelHeight();
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(native->nativeId()), 0, 0, uint16_t(w),
                         uint16_t(h), ~0u),
        nullptr);
    std::vector<uint8_t> out;
    if (image == nullptr)
      return out;
    const uint8_t* data = xcb_get_image_data(image);
    out.assign(data, data + xcb_get_image_data_length(image));
    std::free(image);
    for (size_t i = 3; i < out.size(); i += 4)
      out[i] = 0;
    return out;
  }
  // A scene at e pixels per point whose edges fall on odd pixels.
  std::vector<std::string> scene() {
    return {view("back", "203040"), view("box", "c08010"), view("bar", "10e0f0"),
            view("knob", "f04060", {{"is-dynamic", "1"}})};
  }
  void placeScene(double e = 1) {
    place(child("back"), {0, 0, 600 * e, 300 * e});
    place(child("box"), {30.5 * e, 20.5 * e, 341.5 * e, 117.5 * e});
    place(child("bar"), {250.5 * e, 5.5 * e, 300 * e, 270.5 * e});
    place(child("knob"), {20 * e, 180 * e, 74 * e, 74 * e});
  }

  static test::CXvfb* server;
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  plat::CXcbDisplay& display = plat::CXcbDisplay::instance();
  test::CXTest xtest;
  xcb_connection_t* c = nullptr;
  xcb_window_t cover = 0;
  std::optional<test::CWindowTestTree> tree;
  CView* root = nullptr;
  CWindowRenderer* window = nullptr;
  plat::CNativeWindowXcb* native = nullptr;
};

test::CXvfb* CWindowRendererXcbTest::server = nullptr;

TEST_F(CWindowRendererXcbTest, TheWindowShowsTheSectorsPicture) {
  open(600, 300, scene());
  placeScene();
  ASSERT_EQ(paint(0, 0, 600, 300), Strings{});
  ASSERT_EQ(native->pixelWidth(), 600);
  const std::vector<uint8_t> expected = asVisual(picture());
  EXPECT_TRUE(readBack() == expected);
}

TEST_F(CWindowRendererXcbTest, RetinaModeOnAFactorOneDisplayShowsEachBlockAsItsAverage) {
  open(600, 300, scene(), {{"is-main-window", "true"}, {"is-retina-mode", "1"}});
  placeScene(2);
  ASSERT_EQ(paint(0, 0, 600, 300), Strings{});
  ASSERT_EQ(root->getArea().getPixelRect().width, 1200) << "a picture of pixel ratio 2";
  ASSERT_EQ(native->pixelWidth(), 600);
  const std::vector<uint8_t> full = picture();
  std::vector<uint8_t> halved(size_t(600) * 300 * 4);
  for (int32_t y = 0; y < 300; ++y)
    plat::CPixelRows::halve(&full[size_t(2 * y) * 1200 * 4], &full[size_t(2 * y + 1) * 1200 * 4],
                            &halved[size_t(y) * 600 * 4], 600);
  // The box's left edge at picture pixel 61: its blocks mix two colours.
  const size_t at = (size_t(25) * 600 + 30) * 4;
  EXPECT_EQ(halved[at], (0x20 + 0xc0 + 0x20 + 0xc0 + 2) / 4);
  EXPECT_TRUE(readBack() == asVisual(halved));
}

TEST_F(CWindowRendererXcbTest, AnExposeShowsTheLastPictureAgain) {
  open(600, 300, scene());
  placeScene();
  ASSERT_EQ(paint(0, 0, 600, 300), Strings{});
  const std::vector<uint8_t> expected = asVisual(picture());
  ASSERT_TRUE(readBack() == expected);
  // A window of another colour over ours, then away: X keeps no copy, the
  // Expose presents from the sector bitmaps.
  double x = 0, y = 0;
  ASSERT_TRUE(native->actualPosition(x, y));
  cover = xcb_generate_id(c);
  const uint32_t values[2] = {0x00ff00ffu, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, xtest.root(), int16_t(x + 100), int16_t(y + 50), 300, 150, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                    values);
  xcb_map_window(c, cover);
  ASSERT_TRUE(xtest.sync());
  const int64_t puts = native->putCount();
  xcb_unmap_window(c, cover);
  ASSERT_TRUE(xtest.sync());
  ASSERT_TRUE(pollUntil([&] { return native->putCount() > puts; }));
  EXPECT_TRUE(readBack() == expected);
  // Unmapped and mapped again, likewise.
  const int64_t again = native->putCount();
  native->unmap();
  native->map();
  ASSERT_TRUE(pollUntil([&] { return native->putCount() > again; }));
  EXPECT_TRUE(readBack() == expected);
}

TEST_F(CWindowRendererXcbTest, OneChangedViewInsideOneSectorIsOnePut) {
  open(600, 300, scene());
  placeScene();
  ASSERT_EQ(paint(0, 0, 600, 300), Strings{});
  const int64_t before = native->putCount();
  auto* knob = dynamic_cast<test::CFillProbeView*>(child("knob"));
  ASSERT_NE(knob, nullptr);
  knob->fill.setLinear(0x11, 0x99, 0x33);
  knob->invalidate();
  ASSERT_EQ(errorLines(window->runEvent(CString("render-timer"))), Strings{});
  loop.runTurns();
  EXPECT_EQ(native->putCount(), before + 1);
  EXPECT_TRUE(readBack() == asVisual(picture()));
}

} // namespace
} // namespace orv
