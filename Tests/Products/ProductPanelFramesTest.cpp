// The main window's panel frames and their captions as the interface data
// set holds them: every panel and group frame draws its border, each group
// title sits inside the gap its frame cuts for it on the frame line, and
// the panel titles fit their panels; and the product's history as the
// what's-new list reads it from the shared data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Core/CStringArray.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Support/TestText.h"
#include "UI/CDynListWhatsNew.h"
#include "UI/CHeadlessRender.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CFrame.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

class ProductPanelFramesTest : public test::CPluginFixture {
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

TEST_F(ProductPanelFramesTest, GroupTitlesSitInTheirFramesGaps) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ui.close();
    ASSERT_EQ(ui.build(instance().root, scale), Strings{});
    auto* window = ui.find<CView>("ui.main-window");
    ASSERT_NE(window, nullptr);
    CLinearBitmap picture;
    ASSERT_EQ(errorLines(CHeadlessRender::render(window, picture, 0, 0)), Strings{});

    const char* const panels[] = {"title-bar", "line1", "line2", "tempo", "mix", "output"};
    for (const char* name : panels) {
      auto* frame = ui.find<CFrame>(std::string("ui.main-window.") + name);
      ASSERT_NE(frame, nullptr) << name;
      EXPECT_TRUE(frame->isLayoutValid()) << name;
      if (auto* title = ui.find<CCaption>(std::string("ui.main-window.") + name + ".title")) {
        const CViewRect t = title->getArea().getRect(), p = frame->getArea().getRect();
        EXPECT_GT(t.width, 0) << name;
        EXPECT_GE(t.x, p.x) << name;
        EXPECT_LE(t.x + t.width, p.x + p.width) << name;
        EXPECT_LE(t.y + t.height, p.y + p.height) << name;
      }
    }

    for (const char* line : {"line1", "line2"}) {
      for (const char* group : {"echo", "filter", "tremolo"}) {
        const std::string path = std::string("ui.main-window.") + line + "." + group;
        SCOPED_TRACE(path);
        auto* frame = ui.find<CFrame>(path);
        auto* caption = ui.find<CCaption>(path + "-caption");
        ASSERT_TRUE(frame && caption);
        ASSERT_TRUE(frame->isLayoutValid());
        EXPECT_FALSE(str(caption->getTitle()).empty());
        const CIntRect left = frame->getPaintLayer(frame->getPieceLayer(1, 0))->rect;
        const CIntRect right = frame->getPaintLayer(frame->getPieceLayer(3, 0))->rect;
        const CViewRect c = caption->getArea().getRect();
        ASSERT_FALSE(left.isEmpty());
        ASSERT_FALSE(right.isEmpty()) << "the caption cuts a gap";
        // The title's glyphs stay inside the gap; the caption is centred on it.
        const double textLeft = c.x + (c.width - caption->getRun().measuredWidth) / 2;
        EXPECT_GE(textLeft, left.x + left.width);
        EXPECT_LE(textLeft + caption->getRun().measuredWidth, right.x);
        EXPECT_NEAR(c.x + c.width / 2, (left.x + left.width + right.x) / 2.0, 1.0);
        // ... and across the frame line.
        EXPECT_LT(c.y, left.y + left.height);
        EXPECT_GT(c.y + c.height, left.y);
      }
    }
  }
}

TEST_F(ProductPanelFramesTest, TheHistoryListOpensWithTheNewestVersion) {
  CObject* list = CDynListWhatsNew::create();
  CStringArray items;
  static_cast<CDynListWhatsNew*>(list)->getListItems(0, items);
  list->destroy();
  ASSERT_GT(items.count(), 0);
  EXPECT_EQ(str(*items[0]), "[B]Version 1.0.0, 2026-12-21[/B]");
  // The entries are the first children of the shared root, one heading and
  // at least one note each, separators only between them.
  const CObject* shared = CObject::getSharedRoot();
  int32_t entries = 0;
  while (entries < shared->getChildCount() && str(shared->getChild(entries)->getShortName()).rfind("whatsnew", 0) == 0)
    ++entries;
  EXPECT_GE(entries, 3);
  int32_t headings = 0, separators = 0, notes = 0;
  std::string previous;
  for (int32_t i = 0; i < items.count(); ++i) {
    const std::string item = str(*items[i]);
    if (item.rfind("[B]Version ", 0) == 0) {
      ++headings;
      EXPECT_TRUE(i == 0 || str(*items[i - 1]) == "[IMG=is.button#HR:Action]") << item;
    } else if (item == "[IMG=is.button#HR:Action]") {
      ++separators;
      EXPECT_EQ(previous.rfind("[IMG=is.button#DynListCircle:ListItemMarker] ", 0), 0u) << "after a note";
    } else {
      ++notes;
      EXPECT_EQ(item.rfind("[IMG=is.button#DynListCircle:ListItemMarker] ", 0), 0u) << item;
      EXPECT_GT(item.size(), 46u) << "a note has text";
    }
    previous = item;
  }
  EXPECT_EQ(headings, entries);
  EXPECT_EQ(separators, entries - 1);
  EXPECT_GE(notes, entries);
}

} // namespace
} // namespace orv
