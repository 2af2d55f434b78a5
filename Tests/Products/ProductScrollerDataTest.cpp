// The interface data set's scroll containers, expanded in a list as the
// product's windows expand them and loaded under the product's interface
// root beside an instance: the bars find their views and timers, the
// containers show while the content does not fit, and the arrows drive
// the bar.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CMemoryReaderStatic.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Support/TestText.h"
#include "Other/CLinearBitmap.h"
#include "UI/CHeadlessRender.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CUpdateTimer.h"
#include "UI/CView.h"
#include "UI/CViewCommand.h"
#include "UI/Controls/CScrollerBar.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

constexpr double kEps = 1e-9;

Strings missingNames(const Strings& lines) {
  static const char* const kMarks[] = {"Color not found", "Range not found", "Target object not found",
                                       "does not exist.", "Unknown event", "not found"};
  Strings out;
  for (const std::string& line : lines)
    for (const char* mark : kMarks)
      if (line.find(mark) != std::string::npos) {
        out.push_back(line);
        break;
      }
  return out;
}

class ProductScrollerDataTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    test::CPluginFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ui.build(instance().root), Strings{});
    std::ifstream in(ORV_SCROLLER_LIST, std::ios::binary);
    ASSERT_TRUE(in.good()) << ORV_SCROLLER_LIST;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    CObject* uiObject = ui.root->findObject(CString("ui"));
    ASSERT_NE(uiObject, nullptr);
    CObject* made = nullptr;
    ASSERT_EQ(errorLines(uiObject->addChild(made, CString("ui:view"), CString("scroll-test"), false)), Strings{});
    window = dynamic_cast<CView*>(made);
    ASSERT_NE(window, nullptr);
    window->setWindowSink(&sink);
    capture.take();
    CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    ASSERT_EQ(errorLines(window->loadDataSet(reader, true)), Strings{});
    // The second pass places the containers the bars have shown.
    for (int pass = 0; pass < 2; ++pass)
      ASSERT_EQ(errorLines(window->updateLayout()), Strings{});
    loadLines = capture.take();
  }
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
    plat::CMainLoop::instance().reset();
  }
  template <class T = CView>
  T* find(const char* path) const {
    return dynamic_cast<T*>(window->findObject(CString(path)));
  }

  test::CInterfaceRoot ui;
  CRecordingViewSink sink;
  std::string data;
  CView* window = nullptr;
  Strings loadLines;
};

TEST_F(ProductScrollerDataTest, BothContainersShowTheirBarsWhileTheContentDoesNotFit) {
  EXPECT_EQ(missingNames(loadLines), Strings{});
  CView* list = find(".list");
  ASSERT_NE(list, nullptr);
  const struct {
    const char* container;
    bool vertical;
  } cases[] = {{".list.scroller-v", true}, {".list.scroller-h", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    CView* container = find(c.container);
    ASSERT_NE(container, nullptr);
    auto* bar = dynamic_cast<CScrollerBar*>(container->findObject(CString(".bar")));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(container->isStateOn(CString("shown")));
    // 10 units thick while shown.
    const CViewRect& r = container->getArea().getRect();
    EXPECT_EQ(c.vertical ? r.width : r.height, 10.0);
    const double listRatio = c.vertical ? list->getArea().ratioY : list->getArea().ratioX;
    EXPECT_LT(listRatio, 1.0);
    EXPECT_NEAR(bar->getRatio(), listRatio, kEps);
    EXPECT_EQ(bar->getScrollStepSize(), 0.1);
    for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
             {"scroll-frame-size", 0.9}, {"scroll-fast-fps", 8.0}, {"scroll-hold-time", 0.2},
             {"scroll-screens-per-second", 4.0}})
      EXPECT_EQ(bar->getAttrDouble(name), value) << name;
    EXPECT_FALSE(bar->getAttrBool("is-resizeable"));
    EXPECT_FALSE(bar->getAttrBool("is-show-real-range"));
    EXPECT_FALSE(bar->getAttrBool("is-snapshots-enabled"));
    auto* timer = dynamic_cast<CUpdateTimer*>(bar->findObject(CString(".scroll-timer")));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getInterval(), 25);
    for (const char* button : {".button-prev", ".button-next"}) {
      CObject* b = container->findObject(CString(button));
      ASSERT_NE(b, nullptr) << button;
      EXPECT_EQ(str(b->getAttrString("hint")), "Scroller arrow. [B]Hold down[/B] to scroll continuously.");
    }
  }
}

TEST_F(ProductScrollerDataTest, TheArrowsStartAndStopATimedScrollOfTheirBar) {
  for (const char* container : {".list.scroller-v", ".list.scroller-h"}) {
    SCOPED_TRACE(container);
    CView* c = find(container);
    ASSERT_NE(c, nullptr);
    auto* bar = dynamic_cast<CScrollerBar*>(c->findObject(CString(".bar")));
    ASSERT_NE(bar, nullptr);
    const double ratio = bar->getRatio();
    auto command = [&](const char* button, const char* name) {
      CObject* b = c->findObject(CString(button));
      auto* cmd = b != nullptr ? dynamic_cast<CViewCommand*>(b->findObject(CString(name))) : nullptr;
      ASSERT_NE(cmd, nullptr) << button << " " << name;
      CAttrMap none;
      EXPECT_EQ(errorLines(cmd->run(*b, &none)), Strings{});
    };
    command(".button-next", ".cmd-press");
    EXPECT_TRUE(bar->isScrolling());
    EXPECT_NEAR(bar->getOffset(), 0.1 * ratio, kEps);
    command(".button-next", ".cmd-release");
    EXPECT_FALSE(bar->isScrolling());
    command(".button-prev", ".cmd-press");
    EXPECT_NEAR(bar->getOffset(), 0.0, kEps);
    command(".button-prev", ".cmd-cancel");
    EXPECT_FALSE(bar->isScrolling());
  }
}

TEST_F(ProductScrollerDataTest, TheThumbIsDrawnInItsPiecesAndLightsUpUnderThePointer) {
  auto* bar = find<CScrollerBar>(".list.scroller-v.bar");
  ASSERT_NE(bar, nullptr);
  // Ratio 0.1 of a bar shorter than 400 pixels (between the arrows, when
  // they take room): the thumb is drawn 40 pixels long from the top.
  ASSERT_GT(bar->getLength(), 70.0);
  ASSERT_NEAR(bar->getThumbLength(), 40.0 / bar->getLength(), kEps);
  const CViewRect& r = bar->getArea().getRect();
  const int32_t x = int32_t(r.x + r.width / 2), inThumb = int32_t(r.y + 20), below = int32_t(r.y + 70);
  auto render = [&](CLinearBitmap& out) {
    EXPECT_EQ(errorLines(CHeadlessRender::render(window, out, 0, 0)), Strings{});
  };
  auto rgb = [](const CLinearBitmap& b, int32_t px, int32_t py) {
    const uint8_t* p = b.pixel(px, py);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  CLinearBitmap plain;
  render(plain);
  // The body covers the thumb, the track lies below it.
  EXPECT_NE(rgb(plain, x, inThumb), rgb(plain, x, below));
  CAttrMap move;
  move.setFromString(CString("x"), CString("5"));
  move.setFromString(CString("y"), CString("20"));
  ASSERT_EQ(errorLines(bar->runEvent(CString("mouse-move"), move)), Strings{});
  ASSERT_EQ(bar->getHoverPiece(), CScrollerBar::kZoneBody);
  CLinearBitmap hovered;
  render(hovered);
  EXPECT_NE(rgb(hovered, x, inThumb), rgb(plain, x, inThumb));
  EXPECT_EQ(rgb(hovered, x, below), rgb(plain, x, below));
  ASSERT_EQ(errorLines(bar->runEvent(CString("mouse-exit"))), Strings{});
  CLinearBitmap left;
  render(left);
  EXPECT_EQ(rgb(left, x, inThumb), rgb(plain, x, inThumb));
  EXPECT_EQ(missingNames(capture.take()), Strings{});
}

} // namespace
} // namespace orv
