// The preset manager's lists, buttons, selection memory, activation and
// requests, over a scripted connector and the scratch stores.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "UI/PresetManagerTestSupport.h"

namespace orv {
namespace {

using test::CPresetManagerFixture;
using test::Lines;
using test::errorLines;
using test::makeBank;
using test::str;
using test::takeMessage;
using testing::HasSubstr;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("presetmanager"));

class CPresetManagerTest : public CPresetManagerFixture {};

TEST_F(CPresetManagerTest, AFreshWindowShowsTheTwoBanksAndTheProgramsOnceTheRegistryAnswers) {
  CManager m = open("pm");
  EXPECT_EQ(sent(), Lines{"listen-registry 'plugin.param-registry'"});
  EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM"}));
  EXPECT_EQ(m.banks->selected(), 0);
  // Before the answer both banks show the no-items row; nothing to activate.
  for (int32_t row : {1, 0}) {
    m.banks->choose(row);
    EXPECT_TRUE(m.presets->hasNoItems()) << row;
    EXPECT_THAT(disabledButtons(m), testing::IsSupersetOf({"preset activate", "preset save", "preset set-default"}))
        << row;
  }
  answerNames(m, 1);
  EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM"}));
  EXPECT_EQ(m.banks->selected(), 0);
  EXPECT_EQ(m.presets->rows(), (Lines{"Default", "Stereo Ping-Pong", "Slapback"}));
  EXPECT_EQ(m.presets->getWrapper()->getActiveParagraph(), 1) << "the current program is marked";
  EXPECT_EQ(m.presets->selected(), 0);
  m.banks->choose(1);
  EXPECT_EQ(m.presets->rows(), (Lines{"Default", "Stereo Ping-Pong", "Slapback", "Dub Space"}));
  EXPECT_EQ(m.presets->getWrapper()->getActiveParagraph(), -1) << "only the session bank has a current program";
  EXPECT_EQ(m.pm->getRegistryId(), CString("5k2w"));
}

TEST_F(CPresetManagerTest, ButtonsFollowTheShownBankAndTheSelectedPreset) {
  storeBanks({makeBank("One", {"5k2w:Alpha"}), makeBank("Two", {"5k2w:Alpha", "5k2w:Beta"})});
  struct Case {
    const char* what;
    int32_t bank;
    int32_t preset;
    Lines disabled;
    int32_t sortHidden;
  };
  const Lines none;
  const Case cases[] = {
      {"Factory ROM", 1, 2, {"bank delete", "preset add", "preset delete", "preset replace", "preset load"}, 1},
      {"session, another row than the current program",
       0,
       2,
       {"bank delete", "preset add", "preset delete", "preset replace", "preset load"},
       1},
      {"session, the current program", 0, 1, {"bank delete", "preset add", "preset delete", "preset replace"}, 1},
      {"a user bank with one preset", 2, 0, none, 1},
      {"a user bank with two presets", 3, 1, none, 0},
  };
  CManager m = open("pm");
  answerNames(m, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.banks->choose(c.bank);
    m.presets->choose(c.preset);
    EXPECT_EQ(disabledButtons(m), c.disabled);
    EXPECT_EQ(m.pm->getAttrInt("is-sort-button-hidden"), c.sortHidden);
  }
}

TEST_F(CPresetManagerTest, ADoubleClickActivatesThePresetThroughItsBank) {
  storeBanks({makeBank("Mine", {"5k2w:Alpha", "5k2w:Beta"})});
  struct Case {
    int32_t bank;
    int32_t preset;
    const char* line;
  };
  const Case cases[] = {
      {1, 2, "activate-factory-preset 2"},
      {0, 1, "set-current-program 1"},
      {2, 1, "activate-preset -1 '5k2w:Beta'"},
  };
  CManager m = open("pm");
  answerNames(m, 0);
  sent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    m.banks->choose(c.bank);
    m.presets->choose(c.preset);
    EXPECT_EQ(sent(), Lines{}) << "selecting activates nothing";
    EXPECT_EQ(takeMessage(m.presets->sendEvent(CString("paragraph-dbl-clicked"), false)), "");
    EXPECT_EQ(sent(), Lines{c.line});
  }
  EXPECT_EQ(m.presets->getWrapper()->getActiveParagraph(), -1);
  m.banks->choose(0);
  EXPECT_EQ(m.presets->getWrapper()->getActiveParagraph(), 0) << "the mark waits for the audio side";
}

TEST_F(CPresetManagerTest, NothingIsSentBeforeTheManagerListens) {
  storeBanks({makeBank("Mine", {"5k2w:Alpha", "5k2w:Beta"})});
  CManager m = open("pm", {{"param-registry", ""}});
  EXPECT_EQ(m.pm->getRegistryListenerId(), -1);
  m.banks->choose(2);
  EXPECT_EQ(m.presets->rows(), (Lines{"Alpha", "Beta"})) << "user banks need no registry";
  CAttrMap none;
  for (const char* event : {"preset-activate", "preset-replace", "preset-set-default"})
    EXPECT_EQ(takeMessage(m.pm->runEvent(CString(event))), "") << event;
  EXPECT_EQ(takeMessage(m.pm->runEvent(CString("preset-add"), none)), "");
  EXPECT_EQ(sent(), Lines{});
}

TEST_F(CPresetManagerTest, TheSelectionIsRememberedAcrossOpenings) {
  std::vector<CAudioPresetBank> banks{makeBank("A", {"5k2w:a"}),
                                      makeBank("B", {"5k2w:0", "5k2w:1", "5k2w:2", "5k2w:3", "5k2w:4", "5k2w:5"})};
  storeBanks(banks);
  {
    CManager m = open("pm");
    m.banks->choose(3);
    m.presets->choose(5);
    m.pm->destroy();
  }
  EXPECT_EQ(CAppDataLocal::instance().loadString(CString("preset-manager-selection"), CString()), CString("3 5"));
  {
    CManager m = open("pm");
    EXPECT_EQ(m.banks->selected(), 3);
    EXPECT_EQ(m.presets->selected(), 5);
    m.pm->destroy();
  }
  // Gone rows: "Session Bank" and, once the names arrive, its first program.
  storeBanks({banks[0]});
  CManager m = open("pm");
  EXPECT_EQ(m.banks->selected(), 0);
  answerNames(m, 2);
  EXPECT_EQ(m.presets->selected(), 0);
  m.pm->destroy();
  // A session row waits for the names.
  CManager again = open("pm2");
  answerNames(again, 2);
  again.presets->choose(2);
  again.pm->destroy();
  CManager later = open("pm3");
  EXPECT_EQ(later.banks->selected(), 0);
  answerNames(later, 0);
  EXPECT_EQ(later.presets->selected(), 2);
}

TEST_F(CPresetManagerTest, AnAnswerWithoutARequestChangesNothing) {
  CManager m = open("pm");
  answerNames(m);
  answer(m, 7, true, test::makePreset("5k2w:Stray"));
  answer(m, 8, false, makeBank("Stray", {"5k2w:x"}));
  answerFailure(m, 9, true);
  EXPECT_TRUE(m.pm->getUserBanks().isEmpty());
  EXPECT_EQ(m.banks->rows(), (Lines{"Session Bank", "Factory ROM"}));
  EXPECT_EQ(m.pm->getRequests().count(), 0);
}

TEST_F(CPresetManagerTest, AWindowWithoutAPresetListFails) {
  CObject* made = nullptr;
  ASSERT_EQ(errorLines(tree->window->addChild(made, CString("ui:preset-manager"), CString("pm"), false)), Lines{});
  ASSERT_EQ(errorLines(made->setAttrStringFromDataSet(CString("preset-list-path"), CString("nowhere"), false)),
            Lines{});
  ASSERT_EQ(errorLines(made->init()), Lines{});
  const Lines lines = errorLines(made->initChilds());
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.front(), HasSubstr("No preset list view found."));
}

} // namespace
} // namespace orv
