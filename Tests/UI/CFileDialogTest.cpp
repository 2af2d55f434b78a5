// The file dialog headless with a scripted chooser (results, ids, the last
// folder in either store, posting, the invalid mode), then with stub zenity
// and kdialog scripts alone on PATH that record their argv and answer from
// files: the arguments each gets, what their answers become, no chooser at
// all, an editor closed while the chooser runs, and a loop that keeps
// turning meanwhile.

#include "UI/CFileDialog.h"

#include <poll.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/CreatorTable.h"
#include "Platform/CMainLoop.h"
#include "Platform/CProcess.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchFolder.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/TestText.h"
#include "UI/CFileDialogState.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("filedialog"));

// Every result event heard, as "event key=value ..." in map order: text in
// quotes, numbers bare; what the host and the bridge add ("sender",
// "event-name", "listener...") left out.
std::vector<std::string> gHeard;

class CFileProbe : public CObject {
public:
  static CObject* create() { return new CFileProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT_DATA(info, "on-file", CFileProbe, onFile);
  }
  CError* onFile(CAttrMap& data) {
    CString event;
    data.getText("event-name", event);
    std::string line = test::str(event);
    for (auto& entry : data) {
      const std::string key = test::str(entry.key);
      if (key == "sender" || key == "event-name" || key.rfind("listener", 0) == 0)
        continue;
      CString text;
      entry.value.getText(text);
      const bool quoted = entry.value.kind() == CAttrValue::kText;
      line += " " + key + "=" + (quoted ? "\"" + test::str(text) + "\"" : test::str(text));
    }
    CString sender;
    data.getText("sender", sender);
    senders.push_back(test::str(sender));
    gHeard.push_back(line);
    return nullptr;
  }
  std::vector<std::string> senders;
};

// The scripted chooser: answers in order (nullopt: cancel), and keeps what
// it was asked.
struct CScript {
  std::vector<std::optional<std::vector<std::string>>> answers;
  size_t next = 0;
  std::vector<std::string> names;
  std::vector<std::string> folders;
  std::vector<std::string> extensions;

  static bool answer(void* context, const CFileDialogEntry& entry, const std::string& startFolder,
                     CStringArray& paths) {
    auto* self = static_cast<CScript*>(context);
    self->names.push_back(test::str(entry.request.name));
    self->folders.push_back(startFolder);
    self->extensions.push_back(test::str(entry.request.extension));
    if (self->next >= self->answers.size() || !self->answers[self->next].has_value()) {
      ++self->next;
      return false;
    }
    for (const std::string& path : *self->answers[self->next])
      paths.add(CString(path.c_str()));
    ++self->next;
    return true;
  }
};

CFileDialogRequest request(int32_t mode, const char* event = "on-file") {
  CFileDialogRequest r;
  r.mode = mode;
  r.resultEvent = CString(event);
  return r;
}

CFileDialogRequest withFilter(CFileDialogRequest r) {
  r.filters[CString("cbf")] = CString("Compressed bank files");
  return r;
}

int32_t openDialogs() {
  CFileDialogState& s = CFileDialog::state();
  std::lock_guard<plat::CRecursiveMutex> guard(s.lock);
  return s.dialogs.count();
}

class CFileDialogTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:file-probe", &CFileProbe::create, &CFileProbe::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    plat::CMainLoop::instance().reset();
    gHeard.clear();
    tree = std::make_unique<test::CViewTestTree>();
    view = tree->add(tree->window, "ui:view", "v", {{"win-error-message-tag", "ui:win-error"}});
    probe = static_cast<CFileProbe*>(tree->addObject(tree->ui, "test:file-probe", "probe"));
    ASSERT_NE(probe, nullptr);
    for (const char* event : {"on-file", "on-bank-load", "on-preset-load"})
      probe->listenObject(view->getFullName(), CString(event), CString("on-file"));
  }
  void TearDown() override {
    CFileDialog::setScriptedChooser(nullptr, nullptr);
    // Whatever a failed case left is closed before the tree goes.
    pump([] { return openDialogs() == 0; });
    tree.reset();
    plat::CMainLoop::instance().reset();
    test::CViewTestFixture::TearDown();
  }
  // Loop turns (tasks, watches, timers) until done holds; at most about 15 s.
  template <class Done>
  static bool pump(Done done) {
    plat::CMainLoop& loop = plat::CMainLoop::instance();
    for (int i = 0; i < 1500 && !done(); ++i) {
      loop.runPending();
      if (loop.fdWatchCount() > 0)
        loop.pollWatches(10);
      else if (loop.pendingCount() == 0)
        ::poll(nullptr, 0, 10);
      loop.advance(10);
    }
    return done();
  }
  // Opens the dialog and runs it to its close.
  void run(const CFileDialogRequest& r) {
    int32_t id = 0;
    ASSERT_EQ(test::errorLines(CFileDialog::init(*view, r, &id)), std::vector<std::string>{});
    ASSERT_GT(id, 0);
    ASSERT_TRUE(pump([] { return openDialogs() == 0; }));
    EXPECT_EQ(CFileDialog::getDialog(CFileDialog::state(), id).companion, nullptr);
    EXPECT_TRUE(CFileDialog::state().choosers.empty());
  }
  static std::string stored(CAppData& store, const char* name) {
    CByteArray bytes;
    EXPECT_EQ(test::errorLines(store.load(CString(name), bytes, CAppData::kDataBlockId, true)),
              std::vector<std::string>{});
    if (bytes.isEmpty())
      return "(none)";
    CMemoryReader reader(bytes.data(), bytes.length());
    CString text;
    EXPECT_EQ(test::errorLines(reader.readString(text)), std::vector<std::string>{});
    return test::str(text);
  }

  std::unique_ptr<test::CViewTestTree> tree;
  CView* view = nullptr;
  CFileProbe* probe = nullptr;
};

TEST_F(CFileDialogTest, ScriptedAnswersBecomeTheResultEvent) {
  CFileDialogRequest savedName = request(CFileDialogRequest::kSave);
  savedName.name = CString("a/b:c*d?\t|\\\"<>x");
  CFileDialogRequest saveCpf = request(CFileDialogRequest::kSave);
  saveCpf.extension = CString("cpf");
  CFileDialogRequest multiple = withFilter(request(CFileDialogRequest::kOpen));
  multiple.multiple = true;
  CFileDialogRequest params = withFilter(request(CFileDialogRequest::kOpen));
  params.resultParams.setFromString(CString("kind"), CString("bank"));
  params.resultParams.setFromString(CString("path"), CString("old"));
  struct Row {
    const char* what;
    CFileDialogRequest request;
    std::optional<std::vector<std::string>> answer;
    std::vector<std::string> heard;
  };
  const Row rows[] = {
      {"open, multiple off", withFilter(request(CFileDialogRequest::kOpen)), {{"/x/y/bank.cbf"}},
       {"on-file filename=\"bank.cbf\" path=\"/x/y/\""}},
      {"open, the first filter's extension", withFilter(request(CFileDialogRequest::kOpen)), {{"/x/y/bank"}},
       {"on-file filename=\"bank.cbf\" path=\"/x/y/\""}},
      {"save, extension cpf", saveCpf, {{"/x/mine"}}, {"on-file filename=\"mine.cpf\" path=\"/x/\""}},
      {"save, a name with a dot at its end", saveCpf, {{"/x/mine."}}, {"on-file filename=\"mine..cpf\" path=\"/x/\""}},
      {"open, multiple on", multiple, {{"/x/a.cbf", "/x/b"}},
       {"on-file 0=\"a.cbf\" 1=\"b.cbf\" count=2 path=\"/x/\""}},
      {"open, multiple on, one file", multiple, {{"/x/a.cbf"}}, {"on-file 0=\"a.cbf\" count=1 path=\"/x/\""}},
      {"folder", request(CFileDialogRequest::kFolder), {{"/x/y"}}, {"on-file filename=\"\" path=\"/x/y\""}},
      {"open, no filters, digits", request(CFileDialogRequest::kOpen), {{"/x/2024"}},
       {"on-file filename=\"2024\" path=\"/x/\""}},
      {"open, no filters, leading zeros", request(CFileDialogRequest::kOpen), {{"/x/007"}},
       {"on-file filename=\"007\" path=\"/x/\""}},
      {"open, true", request(CFileDialogRequest::kOpen), {{"/x/true"}}, {"on-file filename=\"true\" path=\"/x/\""}},
      {"result parameters first, replaced by the dialog's", params, {{"/x/b.cbf"}},
       {"on-file filename=\"b.cbf\" kind=\"bank\" path=\"/x/\""}},
      {"cancel", withFilter(request(CFileDialogRequest::kOpen)), std::nullopt, {}},
      {"save, the cleaned name, cancelled", savedName, std::nullopt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    gHeard.clear();
    CScript script;
    script.answers = {row.answer};
    CFileDialog::setScriptedChooser(&CScript::answer, &script);
    run(row.request);
    EXPECT_EQ(gHeard, row.heard);
    EXPECT_EQ(script.next, 1u);
  }
  // What the chooser was given for the save name.
  CScript script;
  CFileDialog::setScriptedChooser(&CScript::answer, &script);
  run(savedName);
  ASSERT_EQ(script.names.size(), 1u);
  EXPECT_EQ(script.names[0], "a b:c d" + std::string(7, ' ') + "x");
  EXPECT_EQ(probe->senders, std::vector<std::string>(probe->senders.size(), "ui.win.v"));
}

TEST_F(CFileDialogTest, TheLastFolderIsRememberedInTheStoreTheKeyNames) {
  CScript script;
  script.answers = {{{"/x/y/bank.cbf"}}, {{"/x/y/other.cbf"}}, {{"/x/y"}}, std::nullopt};
  CFileDialog::setScriptedChooser(&CScript::answer, &script);
  CFileDialogRequest bank = withFilter(request(CFileDialogRequest::kOpen));
  bank.lastFolderKey = CString("defpath-bank");
  run(bank);
  EXPECT_EQ(stored(CAppDataLocal::instance(), "defpath-bank"), "/x/y/");
  run(bank);
  CFileDialogRequest colors = request(CFileDialogRequest::kFolder);
  colors.lastFolderKey = CString("/defpath-colors");
  run(colors);
  EXPECT_EQ(stored(CAppDataGlobal::instance(), "defpath-colors"), "/x/y");
  EXPECT_EQ(stored(CAppDataLocal::instance(), "defpath-colors"), "(none)");
  run(colors);
  const std::string home = std::getenv("HOME");
  // First the request's "." (not absolute: the home folder), then what was stored.
  EXPECT_EQ(script.folders, (std::vector<std::string>{home, "/x/y/", home, "/x/y"}));
}

TEST_F(CFileDialogTest, AStoredFolderThatIsNoStringFailsInit) {
  CByteArray bytes;
  bytes.assign("\xff\xff\xff\x7f", 4);
  ASSERT_EQ(test::errorLines(CAppDataLocal::instance().save(CString("defpath-bad"), bytes, nullptr,
                                                             CAppData::kDataBlockId)),
            std::vector<std::string>{});
  CScript script;
  CFileDialog::setScriptedChooser(&CScript::answer, &script);
  CFileDialogRequest r = request(CFileDialogRequest::kOpen);
  r.lastFolderKey = CString("defpath-bad");
  int32_t id = -1;
  const std::vector<std::string> lines = test::errorLines(CFileDialog::init(*view, r, &id));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(id, 0);
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_EQ(plat::CMainLoop::instance().pendingCount(), 0);
}

TEST_F(CFileDialogTest, AnInvalidModeIsReportedAndTheDialogRemoved) {
  CScript script;
  CFileDialog::setScriptedChooser(&CScript::answer, &script);
  test::CLogCapture capture;
  run(request(3));
  EXPECT_NE(capture.text().find("Invalid file dialog mode."), std::string::npos) << capture.text();
  EXPECT_EQ(script.next, 0u);
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(CFileDialogTest, TheResultIsPostedNeverDeliveredInsideSendResult) {
  CScript script;
  CFileDialog::setScriptedChooser(&CScript::answer, &script);
  int32_t id = 0;
  ASSERT_EQ(CFileDialog::init(*view, withFilter(request(CFileDialogRequest::kOpen)), &id), nullptr);
  CStringArray results;
  results.add(CString("/x/y/bank.cbf"));
  CFileDialog::sendResult(CFileDialog::state(), id, results);
  EXPECT_TRUE(gHeard.empty());
  ASSERT_TRUE(pump([] { return openDialogs() == 0; }));
  EXPECT_EQ(gHeard, std::vector<std::string>{"on-file filename=\"bank.cbf\" path=\"/x/y/\""});
}

TEST_F(CFileDialogTest, TwoDialogsGetConsecutiveIdsAndTheirOwnAnswers) {
  CScript script;
  script.answers = {{{"/banks/a.cbf"}}, {{"/presets/b"}}};
  CFileDialog::setScriptedChooser(&CScript::answer, &script);
  CFileDialogRequest bank = withFilter(request(CFileDialogRequest::kOpen, "on-bank-load"));
  CFileDialogRequest preset = request(CFileDialogRequest::kOpen, "on-preset-load");
  preset.filters[CString("cpf")] = CString("Compressed preset files");
  int32_t first = 0;
  int32_t second = 0;
  ASSERT_EQ(CFileDialog::init(*view, bank, &first), nullptr);
  ASSERT_EQ(CFileDialog::init(*view, preset, &second), nullptr);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(test::str(CFileDialog::getDialog(CFileDialog::state(), first).request.resultEvent), "on-bank-load");
  EXPECT_EQ(test::str(CFileDialog::getDialog(CFileDialog::state(), second).request.resultEvent), "on-preset-load");
  ASSERT_TRUE(pump([] { return openDialogs() == 0; }));
  EXPECT_EQ(gHeard, (std::vector<std::string>{"on-bank-load filename=\"a.cbf\" path=\"/banks/\"",
                                              "on-preset-load filename=\"b.cpf\" path=\"/presets/\""}));
}

TEST_F(CFileDialogTest, PathHelpers) {
  struct Split {
    const char* path;
    const char* folder;
    const char* name;
  } const splits[] = {
      {"/x/y/bank.cbf", "/x/y", "bank.cbf"}, {"/bank.cbf", "", "bank.cbf"}, {"bank.cbf", "", ""},
      {"/x/y/", "/x/y", ""},
  };
  for (const Split& s : splits) {
    CString folder("old");
    CString name("old");
    CFileDialog::splitPath(CString(s.path), folder, name);
    EXPECT_EQ(test::str(folder), s.folder) << s.path;
    EXPECT_EQ(test::str(name), s.name) << s.path;
  }
  struct Replace {
    const char* text;
    const char* search;
    const char* with;
    const char* result;
  } const replaces[] = {
      {"a b  c", " ", "%20", "a%20b%20%20c"}, {"aaa", "a", "aa", "aaaaaa"}, {"abc", "", "x", "abc"},
      {"xyx", "x", "", "y"},
  };
  for (const Replace& r : replaces) {
    CString text(r.text);
    CFileDialog::replaceAll(text, CString(r.search), CString(r.with));
    EXPECT_EQ(test::str(text), r.result) << r.text;
  }
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(CFileDialog::startFolder(CString("/a b/c")), "/a b/c");
  for (const char* folder : {".", "", "-x", "x/y", "~/x"})
    EXPECT_EQ(CFileDialog::startFolder(CString(folder)), home) << folder;
}

// --- with stub choosers

class CFileDialogStubTest : public CFileDialogTest {
protected:
  void SetUp() override {
    CFileDialogTest::SetUp();
    const char* path = std::getenv("PATH");
    oldPath = path != nullptr ? path : "";
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    oldDesktop = desktop != nullptr ? std::optional<std::string>(desktop) : std::nullopt;
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ASSERT_FALSE(stubs.path.empty());
    std::filesystem::create_directory(stubs.file("bin"));
    // The stubs alone: no real chooser of the machine is found.
    ::setenv("PATH", stubs.file("bin").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    if (oldDesktop)
      ::setenv("XDG_CURRENT_DESKTOP", oldDesktop->c_str(), 1);
    CFileDialogTest::TearDown();
  }
  // A chooser that records its name and arguments (NUL-separated) in
  // "argv", sleeps for the seconds in "delay" (recording a SIGTERM in
  // "term"), prints "answer" and exits with "status".
  void writeStub(const char* name) {
    const std::string file = stubs.file("bin/") + name;
    const std::string d = stubs.path;
    std::ofstream out(file);
    out << "#!/bin/sh\nPATH=/usr/bin:/bin\nD='" << d << "'\n"
        << "trap 'echo term > \"$D/term\"; kill $pid 2>/dev/null; exit 143' TERM\n"
        << "{ printf '%s\\0' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
           "> \"$D/argv.part\"\n"
        << "mv \"$D/argv.part\" \"$D/argv\"\n"
        << "if [ -f \"$D/delay\" ]; then sleep \"$(cat \"$D/delay\")\" & pid=$!; wait $pid; fi\n"
        << "[ -f \"$D/answer\" ] && cat \"$D/answer\"\n"
        << "exit \"$(cat \"$D/status\" 2>/dev/null || echo 0)\"\n";
    out.close();
    ::chmod(file.c_str(), 0755);
  }
  void put(const char* name, const std::string& text) {
    std::ofstream out(stubs.file(name), std::ios::binary);
    out << text;
  }
  void forget() {
    for (const char* name : {"argv", "answer", "status", "delay", "term"})
      std::filesystem::remove(stubs.file(name));
  }
  std::vector<std::string> recorded() const {
    std::ifstream in(stubs.file("argv"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> argv;
    std::string word;
    for (const char c : bytes.str()) {
      if (c == '\0') {
        argv.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return argv;
  }

  test::CScratchFolder stubs{"choosers"};
  std::string oldPath;
  std::optional<std::string> oldDesktop;
};

TEST_F(CFileDialogStubTest, EachChooserGetsItsArgumentsAndItsAnswerIsRead) {
  const std::string home = std::getenv("HOME");
  CByteArray bytes;
  {
    CWriteSeqBuffer buffer;
    ASSERT_EQ(buffer.writeString(CString("-x")), nullptr);
    buffer.getData(bytes);
  }
  CFileDialogRequest open = withFilter(request(CFileDialogRequest::kOpen));
  open.folder = CString("/tmp/my folder");
  open.name = CString("x.cbf");
  CFileDialogRequest save = request(CFileDialogRequest::kSave);
  save.name = CString("a/b:c*d?");
  save.extension = CString("cpf");
  CFileDialogRequest multiple = withFilter(request(CFileDialogRequest::kOpen));
  multiple.multiple = true;
  multiple.folder = CString("/m");
  CFileDialogRequest folder = request(CFileDialogRequest::kFolder);
  folder.lastFolderKey = CString("defpath-dash");
  CFileDialogRequest plain = request(CFileDialogRequest::kOpen);
  plain.folder = CString("/p");
  struct Row {
    const char* what;
    std::vector<const char*> stubs;
    const char* desktop;
    CFileDialogRequest request;
    std::string answer;
    const char* status;
    std::vector<std::string> argv;
    std::vector<std::string> heard;
  };
  const Row rows[] = {
      {"zenity, open", {"zenity", "kdialog"}, nullptr, open, "/x/y/bank.cbf\n", "0",
       {"zenity", "--file-selection", "--filename=/tmp/my folder/x.cbf", "--file-filter=Compressed bank files | *.cbf"},
       {"on-file filename=\"bank.cbf\" path=\"/x/y/\""}},
      {"zenity, save", {"zenity"}, nullptr, save, "/x/mine\n", "0",
       {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=" + home + "/a b:c d "},
       {"on-file filename=\"mine.cpf\" path=\"/x/\""}},
      {"zenity, multiple", {"zenity"}, nullptr, multiple, "/x/a.cbf\n/x/b.cbf\n", "0",
       {"zenity", "--file-selection", "--multiple", "--separator=\n", "--filename=/m/",
        "--file-filter=Compressed bank files | *.cbf"},
       {"on-file 0=\"a.cbf\" 1=\"b.cbf\" count=2 path=\"/x/\""}},
      {"zenity, folder stored as -x", {"zenity"}, nullptr, folder, "/x/y\n", "0",
       {"zenity", "--file-selection", "--directory", "--filename=" + home + "/"},
       {"on-file filename=\"\" path=\"/x/y\""}},
      {"zenity, 2024", {"zenity"}, nullptr, plain, "/x/2024\n", "0",
       {"zenity", "--file-selection", "--filename=/p/"}, {"on-file filename=\"2024\" path=\"/x/\""}},
      {"zenity, 007", {"zenity"}, nullptr, plain, "/x/007\n", "0",
       {"zenity", "--file-selection", "--filename=/p/"}, {"on-file filename=\"007\" path=\"/x/\""}},
      {"zenity, cancel", {"zenity"}, nullptr, plain, "", "1", {"zenity", "--file-selection", "--filename=/p/"}, {}},
      {"zenity, a relative answer", {"zenity"}, nullptr, plain, "x/2024\n", "0",
       {"zenity", "--file-selection", "--filename=/p/"}, {}},
      {"kdialog, open", {"kdialog"}, nullptr, open, "/x/y/bank.cbf\n", "0",
       {"kdialog", "--getopenfilename", "/tmp/my folder/x.cbf", "Compressed bank files (*.cbf)"},
       {"on-file filename=\"bank.cbf\" path=\"/x/y/\""}},
      {"kdialog, save", {"kdialog"}, nullptr, save, "/x/mine\n", "0",
       {"kdialog", "--getsavefilename", home + "/a b:c d "}, {"on-file filename=\"mine.cpf\" path=\"/x/\""}},
      {"kdialog, multiple", {"kdialog"}, nullptr, multiple, "/x/a.cbf\n/x/b.cbf\n", "0",
       {"kdialog", "--getopenfilename", "/m/", "Compressed bank files (*.cbf)", "--multiple", "--separate-output"},
       {"on-file 0=\"a.cbf\" 1=\"b.cbf\" count=2 path=\"/x/\""}},
      {"kdialog, folder stored as -x", {"kdialog"}, nullptr, folder, "/x/y\n", "0",
       {"kdialog", "--getexistingdirectory", home + "/"}, {"on-file filename=\"\" path=\"/x/y\""}},
      {"kdialog first on KDE", {"zenity", "kdialog"}, "ubuntu:KDE", plain, "/x/a\n", "0",
       {"kdialog", "--getopenfilename", "/p/"}, {"on-file filename=\"a\" path=\"/x/\""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    gHeard.clear();
    forget();
    for (const char* name : {"zenity", "kdialog"})
      std::filesystem::remove(stubs.file("bin/") + name);
    for (const char* name : row.stubs)
      writeStub(name);
    if (row.desktop != nullptr)
      ::setenv("XDG_CURRENT_DESKTOP", row.desktop, 1);
    else
      ::unsetenv("XDG_CURRENT_DESKTOP");
    put("answer", row.answer);
    put("status", row.status);
    // A stored folder that would read as an option.
    ASSERT_EQ(CAppDataLocal::instance().save(CString("defpath-dash"), bytes, nullptr, CAppData::kDataBlockId),
              nullptr);
    run(row.request);
    EXPECT_EQ(recorded(), row.argv);
    EXPECT_EQ(gHeard, row.heard);
  }
}

TEST_F(CFileDialogStubTest, WithoutAChooserTheOwnerShowsWhy) {
  test::CLogCapture capture;
  run(withFilter(request(CFileDialogRequest::kOpen)));
  EXPECT_NE(capture.text().find("No file chooser found (zenity or kdialog)"), std::string::npos) << capture.text();
  EXPECT_EQ(tree->sink.popups, std::vector<std::string>{"ui.win.v ui:win-error"});
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(CFileDialogStubTest, AClosedEditorEndsItsChooserAndHearsNothing) {
  writeStub("zenity");
  put("delay", "30");
  put("answer", "/x/a.cbf\n");
  int32_t id = 0;
  ASSERT_EQ(CFileDialog::init(*view, withFilter(request(CFileDialogRequest::kOpen)), &id), nullptr);
  ASSERT_TRUE(pump([&] { return std::filesystem::exists(stubs.file("argv")); }));
  // The editor closes: its tree and event host go.
  tree.reset();
  ASSERT_TRUE(pump([] { return openDialogs() == 0; }));
  EXPECT_TRUE(std::filesystem::exists(stubs.file("term")));
  EXPECT_TRUE(CFileDialog::state().choosers.empty());
  EXPECT_TRUE(gHeard.empty());
}

int gTicks = 0;
void tick(void*, int64_t) { ++gTicks; }

TEST_F(CFileDialogStubTest, TheLoopKeepsTurningWhileTheChooserRuns) {
  writeStub("zenity");
  put("delay", "2");
  put("answer", "/x/a.cbf\n");
  gTicks = 0;
  const int32_t timer = plat::CMainLoop::instance().addTimer(50, &tick, nullptr, 0);
  run(withFilter(request(CFileDialogRequest::kOpen)));
  plat::CMainLoop::instance().removeTimer(timer);
  EXPECT_EQ(gHeard, std::vector<std::string>{"on-file filename=\"a.cbf\" path=\"/x/\""});
  // Two seconds of turns of at most 10 ms each, a tick every fifth.
  EXPECT_GE(gTicks, 20);
}

} // namespace
} // namespace orv
