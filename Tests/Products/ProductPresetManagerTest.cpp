// The product's preset windows as "UserInterface.xml" defines them, opened
// from their templates in an interface root beside an instance: the views,
// titles and hints the manager works with, the confirmations and error
// windows its buttons and commands open, and the instance's own banks in
// its lists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Products/ProductApplication.h"
#include "Support/CScratchStores.h"
#include "Support/TestText.h"
#include "UI/CPresetManager.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CView.h"
#include "UI/CViewCommand.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

class ProductPresetManagerTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    test::CPluginFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ui.build(instance().root), Strings{});
    root = ui.root;
  }
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
    plat::CMainLoop::instance().reset();
  }
  CPresetManager* openWindow(const char* tag, const char* name) {
    CObject* main = root->findObject(CString("ui.main-window"));
    EXPECT_NE(main, nullptr);
    if (main == nullptr)
      return nullptr;
    CAttrMap params;
    params.setFromString(CString("opener"), CString("ui.main-window"));
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(main->createChild(made, CString(tag), CString(name), true, &params, nullptr)), Strings{});
    return dynamic_cast<CPresetManager*>(made);
  }
  // The client's polls and the main loop's tasks.
  static void settle() {
    plat::CMainLoop& loop = plat::CMainLoop::instance();
    for (int i = 0; i < 8; ++i) {
      loop.runPending();
      loop.advance(30);
    }
  }
  static Strings rows(CTextView* list) {
    Strings out;
    for (int32_t r = 0; !list->hasNoItems() && r < list->getWrapper()->getParagraphCount(); ++r)
      out.push_back(str(list->getWrapper()->getParagraph(r).sourceText));
    return out;
  }
  // name=value of the children of a command's parameter object.
  static Strings params(CObject* command) {
    Strings out;
    CObject* p = command->findObject(command->getAttrString("run-event-params"));
    EXPECT_NE(p, nullptr) << str(command->getFullName());
    for (int32_t i = 0; p != nullptr && i < p->getChildCount(); ++i)
      out.push_back(str(p->getChild(i)->getAttrString("attr")) + "=" + str(p->getChild(i)->getAttrString("value")));
    return out;
  }

  test::CInterfaceRoot ui;
  CObject* root = nullptr;
};

TEST_F(ProductPresetManagerTest, TheWindowHoldsTheListsAndButtonsWithTheirTitlesAndHints) {
  CPresetManager* pm = openWindow("ui:win-preset-manager", "pm");
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(str(pm->getAttrString("title")), "Preset Manager");
  EXPECT_EQ(str(pm->getAttrString("window-position-id")), "preset-manager");
  EXPECT_TRUE(pm->getAttrBool("is-window-draggable"));
  EXPECT_EQ(str(pm->getAttrString("filename-prefix")), "TandemEcho_");
  EXPECT_EQ(str(pm->getAttrString("hint")),
            "[B]Preset manager[/B]. Preset manager contents are shared between other instances of this plug-in, and "
            "are preserved between sessions without project dependency.");
  ASSERT_NE(pm->getBankList(), nullptr);
  ASSERT_NE(pm->getPresetList(), nullptr);
  EXPECT_EQ(pm->getBankList()->getAttrDouble("width"), 160);
  EXPECT_EQ(pm->getPresetList()->getAttrDouble("width"), 340);
  EXPECT_EQ(pm->getBankList()->getAttrInt("max-paragraph-length"), 15);
  EXPECT_EQ(pm->getPresetList()->getAttrInt("max-paragraph-length"), 28);
  EXPECT_EQ(str(pm->getPresetList()->getAttrString("no-items-title")), "<no items>");
  EXPECT_EQ(str(pm->getBankList()->getAttrString("hint")),
            "[B]Bank list[/B]. [B]Session Bank[/B] lists programs directly visible to the host application. "
            "[B]Factory ROM[/B] is a read-only bank of factory presets. [IMG=is.button#IconLMB:HIDIcon] and wait to "
            "change bank's name (names of the [B]Session Bank[/B] and [B]Factory ROM[/B] banks cannot be changed).");
  EXPECT_EQ(str(pm->getPresetList()->getAttrString("hint")),
            "Presets in the selected bank. [IMG=is.button#IconLMBD:HIDIcon] Left-double-click on the preset to "
            "activate it. [IMG=is.button#IconLMB:HIDIcon] and wait to change preset's name (preset names in the "
            "[B]Factory ROM[/B] bank cannot be changed). An arrow in the [B]Session Bank[/B] shows the current "
            "program.");
  struct Button {
    CPresetManager::Button b;
    const char* title;
    const char* hint;
  };
  const Button buttons[] = {
      {CPresetManager::kBankAdd, "+",
       "Add a new empty bank ([IMG=is.button#IconRMB:HIDIcon] to insert a new bank). This bank will be instantly "
       "available to other instances of this plug-in."},
      {CPresetManager::kBankDelete, "`", "Delete selected bank. Delete operation cannot be undone."},
      {CPresetManager::kBankLoad, "Load",
       "Load bank from a disk file into a new bank slot. Load operation inserts a newly loaded bank below selected "
       "bank."},
      {CPresetManager::kBankSave, "Save", "Save selected bank to a disk file."},
      {CPresetManager::kPresetActivate, "Activate",
       "Activate selected preset: data stored in this preset will be loaded into the current plug-in state."},
      {CPresetManager::kPresetAdd, "+",
       "Add a new preset ([IMG=is.button#IconRMB:HIDIcon] to insert a new preset). The current state of the plug-in "
       "will be stored in this preset."},
      {CPresetManager::kPresetDelete, "`", "Delete selected preset. Delete operation cannot be undone."},
      {CPresetManager::kPresetReplace, "Update", "Update selected preset from the current plug-in state."},
      {CPresetManager::kPresetLoad, "Load",
       "Load preset from a disk file into a new preset slot. Load operation inserts a newly loaded preset below "
       "selected preset. In the [B]Session Bank[/B] a preset will be loaded into the current program (prefixed by an "
       "arrow)."},
      {CPresetManager::kPresetSave, "Save", "Save selected preset to a disk file."},
      {CPresetManager::kPresetSetDefault, "Set as Default",
       "Use selected preset's data as a default plug-in state. This state will be activated when a new plug-in "
       "instance is created."},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.title);
    CView* v = pm->getButton(b.b);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(str(v->getAttrString("title")), b.title);
    EXPECT_EQ(str(v->getAttrString("hint")), b.hint);
  }
  auto* sort = dynamic_cast<CView*>(pm->findObject(CString(".c.presets.head.sort.sort-button")));
  ASSERT_NE(sort, nullptr);
  EXPECT_EQ(str(sort->getAttrString("title")), "Sort");
  EXPECT_EQ(str(sort->getAttrString("hint")), "Sorts presets in alphabetical order.");
  auto* sortBox = dynamic_cast<CView*>(pm->findObject(CString(".c.presets.head.sort")));
  ASSERT_NE(sortBox, nullptr);
  EXPECT_TRUE(sortBox->getAttrBool("is-hidden")) << "no user bank shown";
  pm->destroy();
}

TEST_F(ProductPresetManagerTest, ConfirmationsAndErrorWindowsCarryTheirTexts) {
  CPresetManager* pm = openWindow("ui:win-preset-manager", "pm");
  ASSERT_NE(pm, nullptr);
  const std::string owner = "owner-window=" + str(pm->getFullName());
  struct Confirm {
    const char* path;
    Strings fields;
  };
  const Confirm confirms[] = {
      {".c.banks.buttons.delete.ask",
       {"popup-tag=ui:win-confirmation", "confirm-event=bank-delete", owner, "title=Delete bank?",
        "title-message=Are you sure you want to delete selected bank?", "title-confirm=Delete", "title-close=Cancel"}},
      {".c.presets.buttons.delete.ask",
       {"popup-tag=ui:win-confirmation", "confirm-event=preset-delete", owner, "title=Delete preset?",
        "title-message=Are you sure you want to delete selected preset?", "title-confirm=Delete",
        "title-close=Cancel"}},
      {".c.presets.buttons.replace.ask",
       {"popup-tag=ui:win-confirmation", "confirm-event=preset-replace", owner, "title=Update preset?",
        "title-message=Are you sure you want to update selected preset?", "title-confirm=Update",
        "title-close=Cancel"}},
      {".c.presets.buttons.set-default.ask",
       {"popup-tag=ui:win-confirmation", "confirm-event=preset-set-default", owner, "title=Set as Default?",
        "title-message=Use this preset as default preset?", "title-confirm=Set as Default", "title-close=Cancel"}},
      {".c.presets.head.sort.sort-button.ask",
       {"popup-tag=ui:win-confirmation", "confirm-event=bank-sort", owner, "title=Sort presets?",
        "title-message=This function sorts presets in alphabetical order.[BR]This operation cannot be undone.",
        "title-confirm=Sort Presets", "title-close=Cancel"}},
  };
  for (const Confirm& c : confirms) {
    SCOPED_TRACE(c.path);
    CObject* command = pm->findObject(CString(c.path));
    ASSERT_NE(dynamic_cast<CViewCommand*>(command), nullptr);
    EXPECT_EQ(str(command->getAttrString("run-event")), "popup-toggle");
    EXPECT_EQ(params(command), c.fields);
  }
  struct Error {
    const char* event;
    const char* title;
    const char* message;
  };
  const Error errors[] = {
      {"error-bank-load", "Bank file load", "Unsupported file or file read error."},
      {"error-bank-save", "Bank file save", "File write error."},
      {"error-preset-load", "Preset file load", "Unsupported file or file read error."},
      {"error-preset-save", "Preset file save", "File write error."},
      {"error-preset-type", "Preset file load", "Unsupported preset type."},
  };
  for (const Error& e : errors) {
    SCOPED_TRACE(e.event);
    auto* command = dynamic_cast<CViewCommand*>(pm->findChild(CString(e.event)));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(str(command->getOnEvent()), e.event);
    EXPECT_EQ(params(command), (Strings{"popup-tag=ui:win-message", "is-text-wrapped=0", "text-alignment=left", owner,
                                        std::string("title=") + e.title,
                                        std::string("title-message=") + e.message}));
  }
  EXPECT_TRUE(root->findObject(CString("ui"))->isTemplateDefined(CString("ui:win-message")));
  EXPECT_TRUE(root->findObject(CString("ui"))->isTemplateDefined(CString("ui:win-confirmation")));
  pm->destroy();
}

TEST_F(ProductPresetManagerTest, TheListsShowTheInstancesBanksWithTheCurrentProgramMarked) {
  CPresetManager* pm = openWindow("ui:win-preset-manager", "pm");
  ASSERT_NE(pm, nullptr);
  settle();
  EXPECT_EQ(rows(pm->getBankList()), (Strings{"Session Bank", "Factory ROM"}));
  EXPECT_EQ(pm->getBankList()->getWrapper()->getSelectedRow(), 0);
  EXPECT_EQ(str(pm->getRegistryId()), "5k2w");
  const Strings session = rows(pm->getPresetList());
  ASSERT_GE(session.size(), 2u);
  EXPECT_EQ(session[0], "Default");
  EXPECT_THAT(session, testing::Contains("Stereo Ping-Pong"));
  EXPECT_EQ(pm->getPresetList()->getWrapper()->getActiveParagraph(), pm->getCurrentProgram());
  EXPECT_EQ(str(pm->getPresetList()->getAttrString("active-paragraph-prefix")), "[IMG=is.button#ListArrow] ");
  EXPECT_EQ(pm->getFactoryNames().count(), 11);
  pm->destroy();
}

TEST_F(ProductPresetManagerTest, TheColourSchemesAreAManagerWithoutABankList) {
  CPresetManager* pm = openWindow("ui:presets", "schemes");
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->getBankList(), nullptr);
  ASSERT_NE(pm->getPresetList(), nullptr);
  EXPECT_EQ(str(pm->getAttrString("param-registry")), "plugin.param-registry-uicolor");
  EXPECT_EQ(str(pm->getAttrString("store-name")), "uicolor-presets-user");
  EXPECT_TRUE(pm->getAttrBool("is-global-data"));
  EXPECT_EQ(str(pm->getAttrString("window-position-id")), "presets");
  pm->destroy();
}

TEST_F(ProductPresetManagerTest, TheTitleBarButtonOpensThePresetManager) {
  CObject* button = root->findObject(CString("ui.main-window.title-bar.presets"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(str(button->getAttrString("title")), "Presets");
  EXPECT_EQ(str(button->getAttrString("hint")), "Open [B]Preset Manager[/B] window.");
  CObject* command = button->findChild(CString("open"));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(str(command->getAttrString("run-event")), "popup-toggle");
  EXPECT_EQ(params(command), (Strings{"popup-tag=ui:win-preset-manager", "window-alignment=bottom-center",
                                      "source=ui.main-window.title-bar.presets"}));
}

} // namespace
} // namespace orv
