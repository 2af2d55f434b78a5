// Presentation into a window of a private Xvfb: MIT-SHM and xcb_put_image
// show the same bytes, read back with xcb_get_image; put requests cut at the
// maximum request length; halving averages each 2 x 2 block; the swizzle
// to both visual orders.

#include "Platform/CXcbPresenter.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/CPixelRows.h"
#include "Support/CXvfb.h"

namespace orv {
namespace {

using plat::CXcbPresenter;

// A picture of w x h R, G, B, X pixels in which every byte differs from
// its neighbours.
std::vector<uint8_t> pattern(int32_t w, int32_t h) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* q = &p[(size_t(y) * w + x) * 4];
      q[0] = uint8_t(x * 7 + y);
      q[1] = uint8_t(y * 5 + x * 3);
      q[2] = uint8_t(x ^ y);
      q[3] = 0;
    }
  return p;
}

class CXcbPresenterTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 800, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    // Drawn into only once it is shown.
    ASSERT_TRUE(waitForExpose());
  }
  void TearDown() override {
    if (connection != nullptr)
      xcb_disconnect(connection);
    xvfb.stop();
  }
  // The presenter for the test's window (of the root's visual), with
  // MIT-SHM when asked for and the server offers it.
  bool init(CXcbPresenter& presenter, bool shm, std::string& error) {
    return presenter.init(screen->root_visual, screen->root_depth, shm && CXcbPresenter::serverHasShm(connection),
                          error);
  }
  bool waitForExpose() {
    for (int i = 0; i < 100; ++i) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection)) {
        const bool expose = (e->response_type & 0x7f) == XCB_EXPOSE;
        std::free(e);
        if (expose)
          return true;
      }
      pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
      ::poll(&fd, 1, 100);
    }
    return false;
  }
  // The window's pixels as the server holds them (B, G, R, X here).
  std::vector<uint8_t> readBack(int32_t w, int32_t h) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(w), uint16_t(h), ~0u),
        nullptr);
    std::vector<uint8_t> out;
    if (image == nullptr)
      return out;
    const uint8_t* data = xcb_get_image_data(image);
    out.assign(data, data + xcb_get_image_data_length(image));
    std::free(image);
    // Byte 3 is not part of a 24-bit pixel.
    for (size_t i = 3; i < out.size(); i += 4)
      out[i] = 0;
    return out;
  }
  // The picture in the order Xvfb's visual holds it.
  static std::vector<uint8_t> asVisual(const std::vector<uint8_t>& rgbx) {
    std::vector<uint8_t> out(rgbx.size());
    plat::CPixelRows::swizzle(rgbx.data(), out.data(), int32_t(rgbx.size() / 4), false, false);
    return out;
  }

  test::CXvfb xvfb;
  xcb_connection_t* connection = nullptr;
  const xcb_screen_t* screen = nullptr;
  xcb_window_t window = 0;
};

TEST(CXcbPresenterRowTest, SwizzleToEitherVisualOrder) {
  const uint8_t rgbx[8] = {1, 2, 3, 4, 10, 20, 30, 40};
  uint8_t out[8];
  struct Row {
    const char* what;
    bool redLow, msbFirst;
    uint8_t first[4];
  };
  const Row rows[] = {
      {"red mask 0xff0000, LSB first: B, G, R, X", false, false, {3, 2, 1, 4}},
      {"red mask 0xff, LSB first: as it is", true, false, {1, 2, 3, 4}},
      {"red mask 0xff0000, MSB first: X, R, G, B", false, true, {4, 1, 2, 3}},
  };
  for (const Row& row : rows) {
    plat::CPixelRows::swizzle(rgbx, out, 2, row.redLow, row.msbFirst);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(row.first, row.first + 4)) << row.what;
  }
  // Halving: the rounded mean of each channel over the 2 x 2 block.
  const uint8_t top[8] = {0, 10, 255, 1, 3, 10, 255, 1}, bottom[8] = {0, 11, 0, 1, 0, 10, 255, 1};
  uint8_t half[4];
  plat::CPixelRows::halve(top, bottom, half, 1);
  EXPECT_EQ(std::vector<uint8_t>(half, half + 4), (std::vector<uint8_t>{1, 10, 191, 1}));
}

TEST(CXcbPresenterRowTest, HalvingTakesEveryBlockAnAreaTouches) {
  using Rect = plat::CNativeWindow::CPixelRect;
  struct Row {
    const char* what;
    Rect area;
    bool any;
    Rect blocks;
  };
  // Within a picture of 100 x 60.
  const Row rows[] = {
      {"even edges", {10, 20, 30, 40}, true, {10, 20, 30, 40}},
      {"odd edges round outward", {11, 21, 3, 4}, true, {10, 20, 4, 6}},
      {"one pixel is its block", {7, 9, 1, 1}, true, {6, 8, 2, 2}},
      {"kept inside the picture", {-3, 55, 200, 20}, true, {0, 54, 100, 6}},
      {"empty", {10, 10, 0, 5}, false, {10, 10, 0, 6}},
      {"outside", {120, 10, 5, 5}, false, {120, 10, 0, 6}},
  };
  for (const Row& row : rows) {
    Rect blocks;
    EXPECT_EQ(plat::CPixelRows::wholeBlocks(row.area, 100, 60, blocks), row.any) << row.what;
    if (row.any) {
      EXPECT_EQ(blocks.x, row.blocks.x) << row.what;
      EXPECT_EQ(blocks.y, row.blocks.y) << row.what;
      EXPECT_EQ(blocks.width, row.blocks.width) << row.what;
      EXPECT_EQ(blocks.height, row.blocks.height) << row.what;
    }
  }
}

TEST_F(CXcbPresenterTest, SharedMemoryAndPutImageShowTheSameBytes) {
  const std::vector<uint8_t> picture = pattern(800, 480);
  const std::vector<uint8_t> expected = asVisual(picture);
  for (bool shm : {true, false}) {
    SCOPED_TRACE(shm ? "MIT-SHM" : "xcb_put_image");
    // A black window first, so that a present that did nothing shows.
    const std::vector<uint8_t> black(picture.size(), 0);
    {
      CXcbPresenter clear(connection, window);
      std::string error;
      ASSERT_TRUE(init(clear, false, error)) << error;
      ASSERT_TRUE(clear.present(black.data(), 800 * 4, 800, 480, {0, 0, 800, 480}, false));
    }
    CXcbPresenter presenter(connection, window);
    std::string error;
    ASSERT_TRUE(init(presenter, shm, error)) << error;
    EXPECT_EQ(presenter.usesShm(), shm) << "Xvfb offers MIT-SHM";
    // One sector after the other, as a paint presents them.
    for (int32_t y = 0; y < 480; y += 144)
      for (int32_t x = 0; x < 800; x += 240) {
        const plat::CNativeWindow::CPixelRect area{x, y, std::min(240, 800 - x), std::min(144, 480 - y)};
        ASSERT_TRUE(presenter.present(picture.data(), 800 * 4, 800, 480, area, false));
        if (shm) {
          EXPECT_EQ(presenter.lastRequestCount(), 1) << "one put per sector rectangle";
        }
      }
    EXPECT_TRUE(readBack(800, 480) == expected);
  }
}

// The sectors of one paint are disjoint parts of the segment: they go out
// one after the other without a wait. A part the server may still be
// reading is written again only after the wait, so the window shows the
// second picture there, byte for byte.
TEST_F(CXcbPresenterTest, OnlyAPartOfTheSegmentStillBeingReadWaitsBeforeItIsWrittenAgain) {
  const std::vector<uint8_t> first = pattern(800, 480);
  std::vector<uint8_t> second(first.size());
  for (size_t i = 0; i < second.size(); ++i)
    second[i] = uint8_t(i % 4 == 3 ? 0 : 255 - first[i]);
  CXcbPresenter presenter(connection, window);
  std::string error;
  ASSERT_TRUE(init(presenter, true, error)) << error;
  ASSERT_TRUE(presenter.usesShm());
  struct Step {
    const std::vector<uint8_t>* picture;
    plat::CNativeWindow::CPixelRect area;
    int64_t waits;
  };
  const Step steps[] = {
      {&first, {0, 0, 400, 240}, 0},     {&first, {400, 0, 400, 240}, 0}, {&first, {0, 240, 400, 240}, 0},
      {&first, {400, 240, 400, 240}, 0}, {&second, {300, 200, 200, 80}, 1}, {&second, {0, 0, 100, 100}, 1},
      {&second, {0, 100, 100, 100}, 1},  {&second, {50, 150, 10, 10}, 2},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(presenter.present(step.picture->data(), 800 * 4, 800, 480, step.area, false));
    EXPECT_EQ(presenter.completionWaitCount(), step.waits) << step.area.x << ", " << step.area.y;
  }
  std::vector<uint8_t> shown = first;
  for (const Step& step : steps)
    for (int32_t y = step.area.y; y < step.area.y + step.area.height; ++y)
      std::memcpy(&shown[(size_t(y) * 800 + step.area.x) * 4], &(*step.picture)[(size_t(y) * 800 + step.area.x) * 4],
                  size_t(step.area.width) * 4);
  EXPECT_TRUE(readBack(800, 480) == asVisual(shown));
}

TEST_F(CXcbPresenterTest, PutImageIsCutBelowTheMaximumRequestLength) {
  const std::vector<uint8_t> picture = pattern(800, 480);
  CXcbPresenter presenter(connection, window);
  std::string error;
  ASSERT_TRUE(init(presenter, false, error)) << error;
  presenter.setMaxRequestBytes(64 * 1024);
  ASSERT_TRUE(presenter.present(picture.data(), 800 * 4, 800, 480, {0, 0, 800, 480}, false));
  EXPECT_EQ(presenter.lastRequestCount(), 24) << "20 rows of 3,200 bytes each";
  EXPECT_TRUE(readBack(800, 480) == asVisual(picture));
  // A request that cannot hold one row shows nothing.
  presenter.setMaxRequestBytes(3000);
  EXPECT_FALSE(presenter.present(picture.data(), 800 * 4, 800, 480, {0, 0, 800, 480}, false));
}

TEST_F(CXcbPresenterTest, HalvingShowsEachBlockAsItsBoxAverage) {
  // A picture of pixel ratio 2 on a display of factor 1.
  const std::vector<uint8_t> picture = pattern(1600, 960);
  std::vector<uint8_t> halved(size_t(800) * 480 * 4);
  for (int32_t y = 0; y < 480; ++y)
    plat::CPixelRows::halve(&picture[size_t(2 * y) * 1600 * 4], &picture[size_t(2 * y + 1) * 1600 * 4],
                            &halved[size_t(y) * 800 * 4], 800);
  for (bool shm : {true, false}) {
    SCOPED_TRACE(shm ? "MIT-SHM" : "xcb_put_image");
    CXcbPresenter presenter(connection, window);
    std::string error;
    ASSERT_TRUE(init(presenter, shm, error)) << error;
    ASSERT_TRUE(presenter.present(picture.data(), 1600 * 4, 1600, 960, {0, 0, 1600, 960}, true));
    EXPECT_TRUE(readBack(800, 480) == asVisual(halved));
  }
  // A 2 x 2 block by hand: (0, 0), (1, 0), (0, 1), (1, 1) of the pattern.
  const int r = (0 + 7 + 1 + 8 + 2) / 4;
  EXPECT_EQ(halved[0], r);
}

TEST_F(CXcbPresenterTest, AVisualOfAnotherDepthOrUnknownIsRefused) {
  struct Row {
    const char* what;
    xcb_visualid_t visual;
    uint8_t depth;
  };
  const Row rows[] = {
      {"the root's visual at depth 1", screen->root_visual, 1},
      {"no such visual", 0, screen->root_depth},
  };
  for (const Row& row : rows) {
    CXcbPresenter presenter(connection, window);
    std::string error;
    EXPECT_FALSE(presenter.init(row.visual, row.depth, false, error)) << row.what;
    EXPECT_EQ(error, "Unsupported X visual") << row.what;
    const std::vector<uint8_t> picture = pattern(10, 10);
    EXPECT_FALSE(presenter.present(picture.data(), 40, 10, 10, {0, 0, 10, 10}, false)) << row.what;
  }
}

TEST_F(CXcbPresenterTest, AnAreaOutsideThePictureShowsNothing) {
  const std::vector<uint8_t> picture = pattern(100, 100);
  CXcbPresenter presenter(connection, window);
  std::string error;
  ASSERT_TRUE(init(presenter, true, error)) << error;
  struct Row {
    const char* what;
    plat::CNativeWindow::CPixelRect area;
  };
  const Row rows[] = {
      {"past the right edge", {90, 0, 20, 10}},
      {"negative", {-1, 0, 10, 10}},
      {"empty", {0, 0, 0, 10}},
  };
  for (const Row& row : rows)
    EXPECT_FALSE(presenter.present(picture.data(), 400, 100, 100, row.area, false)) << row.what;
  EXPECT_FALSE(presenter.present(picture.data(), 399, 100, 100, {0, 0, 10, 10}, false)) << "a short pitch";
}

} // namespace
} // namespace orv
