// The window closer: close queues asked window by window, answers at once
// or later, denials seen and hidden, a queue that can no longer perform,
// failing handlers, missing windows and performers, and the ids.

#include "UI/CWindowCloser.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowcloser"));

// What happened, in order: "ask V", "perform", "perform inside V".
std::vector<std::string> gLog;
// How each window answers inside its "pre-close-window" handler: "confirm",
// "deny", "fail" (an error), anything else not at all.
std::map<std::string, std::string> gAnswer;
// The window whose handler runs, empty outside the handlers.
std::string gInside;

CError* answer(CObject* closer, const char* event, int32_t queue, const CString& window) {
  CAttrMap data;
  data.entry(CString("queue-id")).setInt(queue);
  data.entry(CString("window")).setText(window);
  return closer->runEvent(CString(event), data);
}

// A root view that answers as gAnswer says.
class CAnsweringView : public CView {
public:
  static CObject* create() { return new CAnsweringView(); }
  CError* closeWindow(CAttrMap& data) override {
    const std::string name = str(getShortName());
    gLog.push_back("ask " + name);
    int32_t queue = 0;
    EXPECT_TRUE(data.entry(CString("queue-id")).getInt(queue));
    CString closer;
    EXPECT_TRUE(data.getText("window-closer", closer));
    const std::string how = gAnswer[name];
    if (how == "fail")
      return ORV_ERROR(nullptr, getFullName(), "refused");
    if (how != "confirm" && how != "deny")
      return nullptr;
    gInside = name;
    CObject* target = findObject(closer);
    if (target == nullptr)
      return ORV_ERROR(nullptr, getFullName(), "no closer");
    CError* err = answer(target, how == "confirm" ? "confirm-close-window" : "deny-close-window", queue, getFullName());
    gInside.clear();
    return err;
  }
};

// The performer: logs "perform-close-window", failing when told to.
class CPerformer : public CObject {
public:
  static CObject* create() { return new CPerformer(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "perform-close-window", CPerformer, onPerform);
  }
  CError* onPerform() {
    gLog.push_back(gInside.empty() ? "perform" : "perform inside " + gInside);
    return fail ? ORV_ERROR(nullptr, getFullName(), "cannot close") : nullptr;
  }
  bool fail = false;
};

// A line of the trace names the closer's source and the closer.
bool locatedAtTheCloser(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.rfind("Sources/UI/CWindowCloser(", 0) == 0 && line.find("// ui.closer") != std::string::npos)
      return true;
  return false;
}

class CWindowCloserTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:answering-view", &CAnsweringView::create, &CView::registerEvents},
        {"test:performer", &CPerformer::create, &CPerformer::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    gLog.clear();
    gAnswer.clear();
    gInside.clear();
    tree = std::make_unique<test::CViewTestTree>();
    closer = tree->add<CWindowCloser>(tree->ui, "ui:window-closer", "closer");
    performer = tree->add<CPerformer>(tree->ui, "test:performer", "performer");
    for (const char* name : {"a", "b", "c"})
      tree->add(tree->window, "test:answering-view", name);
    ASSERT_NE(closer, nullptr);
    ASSERT_NE(performer, nullptr);
  }
  // A queue of the named windows of "ui.win" (or other full names) for the performer.
  int32_t queueOf(const std::vector<std::string>& windows, const char* performerName = "ui.performer") {
    const int32_t id = closer->newQueue(CString(performerName));
    for (const std::string& w : windows)
      closer->addQueueWindow(id, CString((w.find('.') == std::string::npos ? "ui.win." + w : w).c_str()));
    return id;
  }
  std::vector<std::string> answerLater(const char* event, int32_t id, const char* window) {
    return errorLines(answer(closer, event, id, CString(window)));
  }

  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }

  // Made once the creators are registered.
  std::unique_ptr<test::CViewTestTree> tree;
  CWindowCloser* closer = nullptr;
  CPerformer* performer = nullptr;
};

TEST_F(CWindowCloserTest, AnswersInsideTheHandlers) {
  struct Row {
    const char* name;
    std::vector<std::string> windows;
    std::map<std::string, std::string> answers;
    std::vector<std::string> log;
    bool queueStays;
  };
  const Row rows[] = {
      {"no windows performs at once", {}, {}, {"perform"}, false},
      {"all confirm: performed in the last handler",
       {"a", "b", "c"},
       {{"a", "confirm"}, {"b", "confirm"}, {"c", "confirm"}},
       {"ask a", "ask b", "ask c", "perform inside c"},
       false},
      {"the first denies: the rest are not asked", {"a", "b", "c"}, {{"a", "deny"}}, {"ask a"}, false},
      {"a later denial cancels when the ones before confirmed",
       {"a", "b", "c"},
       {{"a", "confirm"}, {"b", "deny"}},
       {"ask a", "ask b"},
       false},
      {"a failing handler cancels silently", {"a", "b"}, {{"a", "fail"}, {"b", "confirm"}}, {"ask a"}, false},
      {"one that does not answer keeps the queue",
       {"a", "b"},
       {{"b", "confirm"}},
       {"ask a", "ask b"},
       true},
      {"a denial behind an unanswered window is not seen yet",
       {"a", "b"},
       {{"b", "deny"}},
       {"ask a", "ask b"},
       true},
  };
  for (const Row& row : rows) {
    gLog.clear();
    gAnswer = row.answers;
    const int32_t id = queueOf(row.windows);
    EXPECT_EQ(errorLines(closer->requestClose(id)), std::vector<std::string>{}) << row.name;
    EXPECT_EQ(gLog, row.log) << row.name;
    EXPECT_EQ(closer->findQueue(id) != nullptr, row.queueStays) << row.name;
    closer->removeQueue(id);
  }
}

TEST_F(CWindowCloserTest, AnswersThatArriveLater) {
  struct Row {
    const char* name;
    // Each later answer: "+V" confirms for window V, "-V" denies.
    std::vector<std::string> answers;
    bool performed;
    bool queueStays;
  };
  const Row rows[] = {
      {"the last confirmation performs", {"+a", "+b"}, true, false},
      {"in any order", {"+b", "+a"}, true, false},
      {"a window not in the queue changes nothing", {"+a", "+ui.win.c"}, false, true},
      {"named twice, still one window waits", {"+a", "+a"}, false, true},
      {"a denial seen at once cancels", {"+a", "-b"}, false, false},
      // B's denial is hidden until A answers; then nothing can complete.
      {"B denies before A answers, then A confirms", {"-b", "+a"}, false, false},
      {"a hidden denial changed to a confirmation", {"-b", "+b", "+a"}, true, false},
      {"the first window denying", {"-a"}, false, false},
  };
  for (const Row& row : rows) {
    gLog.clear();
    const int32_t id = queueOf({"a", "b"});
    ASSERT_EQ(errorLines(closer->requestClose(id)), std::vector<std::string>{}) << row.name;
    ASSERT_EQ(gLog, (std::vector<std::string>{"ask a", "ask b"})) << row.name;
    gLog.clear();
    for (const std::string& a : row.answers) {
      const std::string window = a.substr(1).find('.') == std::string::npos ? "ui.win." + a.substr(1) : a.substr(1);
      EXPECT_EQ(answerLater(a[0] == '+' ? "confirm-close-window" : "deny-close-window", id, window.c_str()),
                std::vector<std::string>{})
          << row.name;
    }
    EXPECT_EQ(gLog, row.performed ? std::vector<std::string>{"perform"} : std::vector<std::string>{}) << row.name;
    EXPECT_EQ(closer->findQueue(id) != nullptr, row.queueStays) << row.name;
    closer->removeQueue(id);
  }
}

TEST_F(CWindowCloserTest, IdsRunOnAndAnswersToOtherQueuesAreIgnored) {
  EXPECT_EQ(closer->newQueue(CString("ui.performer")), 1);
  EXPECT_EQ(closer->newQueue(CString("ui.performer")), 2);
  closer->removeQueue(2);
  EXPECT_EQ(closer->newQueue(CString("ui.performer")), 3) << "ids are never reused";
  const int32_t id = queueOf({"a"});
  EXPECT_EQ(id, 4);
  ASSERT_EQ(errorLines(closer->requestClose(id)), std::vector<std::string>{});
  // Wrong or unreadable ids: nothing answered, nothing performed.
  EXPECT_EQ(answerLater("confirm-close-window", 99, "ui.win.a"), std::vector<std::string>{});
  CAttrMap noId;
  noId.entry(CString("window")).setText(CString("ui.win.a"));
  EXPECT_EQ(errorLines(closer->runEvent(CString("confirm-close-window"), noId)), std::vector<std::string>{});
  CAttrMap textId;
  textId.setFromString(CString("queue-id"), CString("four"));
  textId.entry(CString("window")).setText(CString("ui.win.a"));
  EXPECT_EQ(errorLines(closer->runEvent(CString("deny-close-window"), textId)), std::vector<std::string>{});
  EXPECT_EQ(gLog, std::vector<std::string>{"ask a"});
  ASSERT_NE(closer->findQueue(id), nullptr);
  EXPECT_EQ(closer->findQueue(id)->answers[0], -1);
  EXPECT_FALSE(closer->isDenied(99));
}

TEST_F(CWindowCloserTest, MissingWindowsAndPerformers) {
  // A window that is gone stops the asking; the queue stays and can be answered.
  const int32_t id = queueOf({"a", "ui.gone", "b"});
  std::vector<std::string> lines = errorLines(closer->requestClose(id));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Unable to find object 'ui.gone' ('ui.gone') at ui.closer.");
  EXPECT_TRUE(locatedAtTheCloser(lines)) << testing::PrintToString(lines);
  EXPECT_EQ(gLog, std::vector<std::string>{"ask a"});
  EXPECT_NE(closer->findQueue(id), nullptr);

  // An object that is no view.
  const int32_t notView = queueOf({"ui.performer"});
  lines = errorLines(closer->requestClose(notView));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Incompatible type of object 'ui.performer'", 0), 0u) << lines[0];
  EXPECT_NE(closer->findQueue(notView), nullptr);

  // A performer that cannot be found: the error goes to the completing
  // answer's sender and the queue stays for a later answer.
  gLog.clear();
  const int32_t lost = queueOf({"a"}, "ui.nobody");
  ASSERT_EQ(errorLines(closer->requestClose(lost)), std::vector<std::string>{});
  lines = answerLater("confirm-close-window", lost, "ui.win.a");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Unable to find object 'ui.nobody' ('ui.nobody') at ui.closer.");
  EXPECT_TRUE(locatedAtTheCloser(lines)) << testing::PrintToString(lines);
  EXPECT_NE(closer->findQueue(lost), nullptr);

  // The performer's error is passed on, after its queue went.
  performer->fail = true;
  const int32_t failing = queueOf({});
  lines = errorLines(closer->requestClose(failing));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "cannot close");
  EXPECT_EQ(closer->findQueue(failing), nullptr);
}

TEST_F(CWindowCloserTest, IsDeniedSeesADenialOnlyBehindAnsweredWindows) {
  const int32_t id = queueOf({"a", "b", "c"});
  closer->setAnswer(id, CString("ui.win.b"), false);
  EXPECT_FALSE(closer->isDenied(id));
  closer->setAnswer(id, CString("ui.win.a"), true);
  EXPECT_TRUE(closer->isDenied(id));
  closer->setAnswer(id, CString("ui.win.b"), true);
  EXPECT_FALSE(closer->isDenied(id));
  closer->setAnswer(id, CString("ui.win.a"), false);
  EXPECT_TRUE(closer->isDenied(id));
  closer->setAnswer(id, CString("UI.WIN.A"), true);
  EXPECT_TRUE(closer->isDenied(id)) << "names match exactly";
}

} // namespace
} // namespace orv
