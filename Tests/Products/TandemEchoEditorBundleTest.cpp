// The built bundle's editor as a host opens it under Xvfb: the module, its
// instance and the host window of the test host's classes, in-process.
// Twenty rounds of createView, attached (one child of 800 x 480 at (0, 0)
// in the host's window), the first picture, removed and release leave no X
// window, descriptor watch or timer of the editor's behind, watch at most
// one descriptor of the display at a time, and give the heap back.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "CComponentHandler.h"
#include "CEditHost.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CPluginInstance.h"
#include "ModuleLogSupport.h"
#include "Support/CXvfb.h"
#include "Support/HeapInUse.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace {

using namespace Steinberg;

class TandemEchoEditorBundleTest : public orv::test::CModuleLogFixture {
protected:
  void SetUp() override {
    CModuleLogFixture::SetUp();
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    watch = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(watch), 0);
  }
  void TearDown() override {
    if (watch != nullptr)
      xcb_disconnect(watch);
    xvfb.stop();
    CModuleLogFixture::TearDown();
  }

  // The windows below window, as the test's own connection sees them.
  int childCount(xcb_window_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watch, xcb_query_tree(watch, window), nullptr);
    const int count = tree != nullptr ? xcb_query_tree_children_length(tree) : -1;
    std::free(tree);
    return count;
  }
  xcb_window_t rootWindow() const { return xcb_setup_roots_iterator(xcb_get_setup(watch)).data->root; }
  // The host window's one child is viewable and shows something other
  // than the host's black along its middle row.
  bool childPainted(xcb_window_t host) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watch, xcb_query_tree(watch, host), nullptr);
    const xcb_window_t child =
        tree != nullptr && xcb_query_tree_children_length(tree) == 1 ? xcb_query_tree_children(tree)[0] : 0;
    std::free(tree);
    if (child == 0)
      return false;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(watch, xcb_get_window_attributes(watch, child), nullptr);
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
      return false;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        watch, xcb_get_image(watch, XCB_IMAGE_FORMAT_Z_PIXMAP, child, 0, 240, 800, 1, ~0u), nullptr);
    bool painted = false;
    if (image != nullptr) {
      const uint8_t* bytes = xcb_get_image_data(image);
      for (int i = 0; i < xcb_get_image_data_length(image) && !painted; ++i)
        painted = bytes[i] != 0;
    }
    std::free(image);
    return painted;
  }

  orv::test::CXvfb xvfb;
  xcb_connection_t* watch = nullptr;
};

TEST_F(TandemEchoEditorBundleTest, TwentyEditorRoundsLeaveNoWindowWatchTimerOrHeapBehind) {
  orvload::CHostModule module;
  std::string error;
  ASSERT_TRUE(module.load(ORV_TANDEMECHO_BUNDLE, error)) << error;
  constexpr int kRounds = 20;
  {
    orvload::CHostApplication host;
    orvload::CComponentHandler handler;
    orvload::CPluginInstance plugin(module.factory(), host, handler);
    ASSERT_TRUE(plugin.create(error)) << error;
    orvload::CEditHost edit;
    ASSERT_TRUE(edit.open(100, 100, "rounds", error)) << error;
    const int topLevels = childCount(rootWindow());
    // Rounds 0 and 1 make what the module keeps for every later editor
    // (the shared images and fonts, 60 KB more at the second open); the
    // heap is compared from the end of round 1 on.
    int64_t heapAfterWarmUp = 0;
    for (int round = 0; round < kRounds + 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      IPlugView* view = plugin.controller->createView(Vst::ViewType::kEditor);
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(edit.attach(view, error)) << error;
      bool painted = false;
      const uint64_t end = orvload::CEditRunLoop::nowMs() + 10000;
      while (!(painted = childPainted(edit.window())) && orvload::CEditRunLoop::nowMs() < end)
        edit.runLoop().runOnce(20);
      EXPECT_TRUE(painted);
      // One child of the host window, the editor's 800 x 480 at (0, 0).
      xcb_query_tree_reply_t* tree = xcb_query_tree_reply(watch, xcb_query_tree(watch, edit.window()), nullptr);
      ASSERT_NE(tree, nullptr);
      ASSERT_EQ(xcb_query_tree_children_length(tree), 1);
      const xcb_window_t child = xcb_query_tree_children(tree)[0];
      std::free(tree);
      xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(watch, xcb_get_geometry(watch, child), nullptr);
      ASSERT_NE(geometry, nullptr);
      EXPECT_EQ(geometry->x, 0);
      EXPECT_EQ(geometry->y, 0);
      EXPECT_EQ(geometry->width, 800);
      EXPECT_EQ(geometry->height, 480);
      std::free(geometry);
      // The display's descriptor and the loop's wake handler.
      EXPECT_LE(edit.runLoop().handlerCount(), 2);
      edit.detach();
      EXPECT_EQ(view->release(), 0u);
      ASSERT_EQ(edit.runLoop().handlerCount(), 0);
      ASSERT_EQ(edit.runLoop().timerCount(), 0);
      ASSERT_EQ(childCount(edit.window()), 0);
      ASSERT_EQ(childCount(rootWindow()), topLevels);
      if (round == 1)
        heapAfterWarmUp = orv::test::heapBytesInUse();
    }
    // Flat: what one round left, from 1 KB on, would show twenty times.
    const int64_t growth = orv::test::heapBytesInUse() - heapAfterWarmUp;
    EXPECT_LT(growth, 16 * 1024) << growth << " bytes over " << kRounds << " rounds";
    edit.close();
    EXPECT_EQ(plugin.destroy(), 0u);
  }
  // Every round opened and painted its window once.
  int firstRenders = 0;
  for (const std::string& line : logLines())
    firstRenders += line.find("First render time: ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(firstRenders, kRounds + 2);
  const orvload::CHostModule::CUnload unload = module.unload();
  EXPECT_EQ(unload.factoryRefsLeft, 0u);
  EXPECT_TRUE(unload.closed);
}

} // namespace
