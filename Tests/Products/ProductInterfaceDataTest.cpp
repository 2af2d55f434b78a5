// The product's interface data set, "UserInterface.xml", loaded into an
// interface root as the editor loads it: the root "ui" with its event
// bridge and the window shared data, and the run-time templates the
// interface's timers are made from, down to the main loop's timer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CObject.h"
#include "Core/CTimerQueued.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Products/ProductApplication.h"
#include "Support/CScratchStores.h"
#include "Support/TestText.h"
#include "UI/CIntervalTimer.h"
#include "UI/CStdEventBridge.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

using test::errorLines;
using Strings = std::vector<std::string>;

// The interface root beside an instance, whose interface base its client
// connector finds.
class ProductInterfaceDataTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    test::CPluginFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    test::CPluginInstance& plugin = instance();
    ASSERT_EQ(ui.build(plugin.root), Strings{});
    root = ui.root;
  }
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
    plat::CMainLoop::instance().reset();
  }
  test::CInterfaceRoot ui;
  CObject* root = nullptr;
};

TEST_F(ProductInterfaceDataTest, HoldsTheInterfaceRootAndTheSharedData) {
  CObject* ui = root->findObject(CString("ui"));
  EXPECT_NE(dynamic_cast<CStdEventBridge*>(ui), nullptr);
  EXPECT_NE(dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data"))), nullptr);
  EXPECT_NE(root->findObject(CString("ui.window-shared-data.window-closer")), nullptr);
  EXPECT_NE(root->findObject(CString("ui.window-shared-data.window-opener")), nullptr);
  for (const char* name : {"ui:update-timer", "ui:update-timer-group", "core:timer", "ui:interval-timer"})
    EXPECT_TRUE(ui->isTemplateDefined(CString(name))) << name;
}

TEST_F(ProductInterfaceDataTest, TimersComeFromTheTemplates) {
  CObject* ui = root->findObject(CString("ui"));
  auto* shared = dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
  ASSERT_NE(shared, nullptr);
  CObject* made = nullptr;
  ASSERT_EQ(errorLines(ui->createChild(made, CString("ui:interval-timer"), CString("slow"), true, nullptr, nullptr)),
            Strings{});
  auto* interval = dynamic_cast<CIntervalTimer*>(made);
  ASSERT_NE(interval, nullptr);
  EXPECT_EQ(interval->getInterval(), 1.0);

  // An update timer at 40 fps joins a group made from its template, whose
  // system timer comes from "core:timer".
  CAttrMap fps;
  fps.setFromString(CString("fps"), CString("40"));
  ASSERT_EQ(errorLines(ui->createChild(made, CString("ui:update-timer"), CString("render"), true, nullptr, &fps)),
            Strings{});
  auto* timer = dynamic_cast<CUpdateTimer*>(made);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->getInterval(), 25);
  EXPECT_EQ(timer->getOrder(), 0);
  CUpdateTimerGroup* group = shared->findTimerGroup(25);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(dynamic_cast<CTimerQueued*>(group->findObject(CString(".system-timer"))), nullptr);
}

} // namespace
} // namespace orv
