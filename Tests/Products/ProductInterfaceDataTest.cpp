// The product's interface data set, "UserInterface.xml", loaded into an
// interface root as the editor loads it: the root "ui" with its event
// bridge and the window shared data, and the run-time templates the
// interface's timers are made from, down to the main loop's timer, and
// the popup list's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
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
#include "UI/CTextView.h"
#include "UI/CUIParamController.h"
#include "UI/CView.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CWindowCloser.h"
#include "UI/CWindowOpener.h"
#include "UI/CWindowSharedData.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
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
  EXPECT_NE(dynamic_cast<CWindowCloser*>(root->findObject(CString("ui.window-shared-data.window-closer"))), nullptr);
  EXPECT_NE(root->findObject(CString("ui.window-shared-data.window-opener")), nullptr);
  for (const char* name :
       {"ui:update-timer", "ui:update-timer-group", "core:timer", "ui:interval-timer", "ui:ui-param-controller"})
    EXPECT_TRUE(ui->isTemplateDefined(CString(name))) << name;
}

TEST_F(ProductInterfaceDataTest, AWaitingWindowOpenerPassesFiveTimesASecond) {
  auto* shared = dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
  ASSERT_NE(shared, nullptr);
  auto* opener = dynamic_cast<CWindowOpener*>(root->findObject(CString("ui.window-shared-data.window-opener")));
  ASSERT_NE(opener, nullptr);
  // Waiting for an object that stays ("ui" itself).
  ASSERT_EQ(errorLines(shared->openWindow(CString("ui.gone"), CString("ui:update-timer"), CString("w"), CAttrMap(),
                                          CString("ui"), false)),
            Strings{});
  EXPECT_EQ(opener->pendingCount(), 1);
  EXPECT_EQ(opener->getRequest(0)->timeout, 5.0);
  EXPECT_NE(dynamic_cast<CUpdateTimer*>(opener->getUpdateTimer()), nullptr);
  EXPECT_NE(shared->findTimerGroup(200), nullptr);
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

TEST_F(ProductInterfaceDataTest, AParameterControllerComesFromItsTemplate) {
  CObject* ui = root->findObject(CString("ui"));
  CObject* made = nullptr;
  CAttrMap controlAttrs;
  controlAttrs.setFromString(CString("use-first-element-reset"), CString("true"));
  ASSERT_EQ(errorLines(ui->createChild(made, CString("ui:view"), CString("knob"), false, nullptr, &controlAttrs)),
            Strings{});
  CObject* control = made;
  struct Case {
    const char* name;
    const char* sensitivity;  // null: the template's
    const char* fps;
    double expectedSensitivity;
    int32_t interval;         // -1: no timer
  } cases[] = {
      {"plain", nullptr, nullptr, 1.0, -1},
      {"settings window", "0.5", "15", 0.5, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAttrMap attrs;
    if (c.sensitivity != nullptr)
      attrs.setFromString(CString("sensitivity"), CString(c.sensitivity));
    if (c.fps != nullptr)
      attrs.setFromString(CString("update-fps"), CString(c.fps));
    ASSERT_EQ(errorLines(control->createChild(made, CString("ui:ui-param-controller"), CString(c.name), true,
                                              &attrs, nullptr)),
              Strings{});
    ASSERT_EQ(errorLines(made->runPendingAttrHandlers()), Strings{});
    auto* controller = dynamic_cast<CUIParamController*>(made);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isClickThrough);
    EXPECT_TRUE(controller->getAttrBool("is-vertical"));
    EXPECT_TRUE(controller->getAttrBool("use-first-element-reset")) << "inherited from the control";
    EXPECT_EQ(controller->getSensitivity(), c.expectedSensitivity);
    EXPECT_EQ(str(controller->getAttrString("interface-client")), "ui.interface-client");
    auto* timer = dynamic_cast<CUpdateTimer*>(controller->getUpdateTimer());
    EXPECT_EQ(timer != nullptr ? timer->getInterval() : -1, c.interval);
  }
}

TEST_F(ProductInterfaceDataTest, ThePopupListIsAPopupWindowWhoseListReportsThroughIt) {
  CObject* main = root->findObject(CString("ui.main-window"));
  ASSERT_NE(main, nullptr);
  struct Case {
    const char* name;
    const char* redirect;  // "popup-result-target-redirect-attr"; null: absent
    const char* listRedirect;
  } cases[] = {{"popup", nullptr, "opener"}, {"sub-list", "original-opener", "original-opener"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAttrMap params;
    params.setFromString(CString("opener"), CString("ui.main-window"));
    if (c.redirect != nullptr)
      params.setFromString(CString("popup-result-target-redirect-attr"), CString(c.redirect));
    CObject* made = nullptr;
    ASSERT_EQ(errorLines(main->createChild(made, CString("ui:window-app-popup-list"), CString(c.name), true, &params,
                                           nullptr)),
              Strings{});
    auto* popup = dynamic_cast<CView*>(made);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->getAttrBool("is-popup-window"));
    EXPECT_TRUE(popup->isRootView());
    EXPECT_NE(dynamic_cast<CUpdateTimer*>(popup->findObject(CString(".window-renderer.deactivate-timer"))), nullptr);
    auto* list = dynamic_cast<CTextView*>(popup->findObject(CString(".list")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(str(list->getAttrString("result-target")), str(popup->getFullName())) << "the window's own name";
    EXPECT_EQ(str(list->getAttrString("result-target-redirect-attr")), c.listRedirect);
    EXPECT_EQ(str(list->getAttrString("original-opener")), "ui.main-window");
    EXPECT_TRUE(list->getAttrBool("is-right-click-selects"));
    EXPECT_EQ(list->getAttrDouble("paragraph-click-edit-delay"), 0.5);
    EXPECT_TRUE(root->findObject(CString("ui"))->isTemplateDefined(list->getAttrString("interval-timer-tag")));
    EXPECT_EQ(list->getAttrInt("dynamic-list-parent-id"), -1);
    made->destroy();
  }
}

} // namespace
} // namespace orv
