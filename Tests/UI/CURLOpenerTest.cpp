// The URL opener with a stub xdg-open first on PATH that records its argv
// and then waits on a gate the test opens: what reaches the launcher word
// for word (no shell sees it), what is refused and logged, and that
// "open-url" returns while the launcher still runs.

#include "UI/CURLOpener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/CreatorTable.h"
#include "Platform/CMainLoop.h"
#include "Platform/CProcess.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchFolder.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("urlopener"));

class CURLOpenerTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:url-opener", &CURLOpener::create, &CURLOpener::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    plat::CMainLoop::instance().reset();
    const char* path = std::getenv("PATH");
    oldPath = path != nullptr ? path : "";
    ASSERT_FALSE(stubs.path.empty());
    ASSERT_EQ(::mkfifo(stubs.file("gate").c_str(), 0600), 0);
    writeStub("xdg-open");
    ::setenv("PATH", (stubs.path + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    plat::CMainLoop::instance().reset();
    test::CViewTestFixture::TearDown();
  }
  // Records its name and arguments, NUL-separated, then reads the gate.
  void writeStub(const char* name) {
    const std::string file = stubs.file(name);
    std::ofstream out(file);
    out << "#!/bin/sh\n"
        << "{ printf '%s\\0' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '"
        << stubs.file("argv.part") << "'\n"
        << "mv '" << stubs.file("argv.part") << "' '" << stubs.file("argv") << "'\n"
        << "cat '" << stubs.file("gate") << "' > /dev/null\n";
    out.close();
    ::chmod(file.c_str(), 0755);
  }
  // Opens and closes the gate once the stub reads it, then waits for its reaping.
  bool release() const {
    const std::string gate = stubs.file("gate");
    for (int i = 0; i < 1000; ++i) {
      const int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        break;
      }
      plat::CMainLoop::instance().pollWatches(10);
    }
    for (int i = 0; i < 1000 && plat::CProcess::detachedCount() > 0; ++i)
      plat::CMainLoop::instance().pollWatches(10);
    return plat::CProcess::detachedCount() == 0;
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

  test::CScratchFolder stubs{"urlstubs"};
  std::string oldPath;
};

TEST_F(CURLOpenerTest, SendsTheAddressToXdgOpenWithoutAShell) {
  const std::string touched = stubs.file("F");
  struct Row {
    std::string url;
    std::string sent;
  };
  const Row rows[] = {
      {"http://x/a b c&d", "http://x/a%20b%20c&d"},
      {"http://x/; touch " + touched, "http://x/;%20touch%20" + touched},
      {"HTTPS://x/$(touch " + touched + ")", "HTTPS://x/$(touch%20" + touched + ")"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    std::filesystem::remove(stubs.file("argv"));
    test::CViewTestTree tree;
    CObject* opener = tree.addObject(tree.ui, "ui:url-opener", "link", {{"url", row.url}});
    ASSERT_NE(opener, nullptr);
    ASSERT_EQ(opener->runEvent(CString("open-url")), nullptr);
    // Back while the launcher still waits at its gate.
    EXPECT_EQ(plat::CProcess::detachedCount(), 1);
    ASSERT_TRUE(release());
    EXPECT_EQ(recorded(), (std::vector<std::string>{"xdg-open", row.sent}));
    EXPECT_FALSE(std::filesystem::exists(touched));
  }
}

TEST_F(CURLOpenerTest, RefusesAndLogsAddressesThatAreNotWebPages) {
  struct Row {
    std::string url;
    std::string logged;
  };
  const Row rows[] = {
      {"http://x/a\nb", "The web page is not opened: \"http://x/a?b\": it holds a control character"},
      {"http://x/\x7f", "The web page is not opened: \"http://x/?\": it holds a control character"},
      {"-x", "The web page is not opened: \"-x\": it begins with \"-\""},
      {"--help http://x/", "The web page is not opened: \"--help http://x/\": it begins with \"-\""},
      {"file:///etc/passwd",
       "The web page is not opened: \"file:///etc/passwd\": only http and https addresses are opened"},
      {"http:x", "The web page is not opened: \"http:x\": only http and https addresses are opened"},
      {"javascript://x", "The web page is not opened: \"javascript://x\": only http and https addresses are opened"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    test::CViewTestTree tree;
    CObject* opener = tree.addObject(tree.ui, "ui:url-opener", "link");
    ASSERT_NE(opener, nullptr);
    ASSERT_EQ(opener->setAttrString(CString("url"), CString(row.url.c_str()), true), nullptr);
    test::CLogCapture capture;
    ASSERT_EQ(opener->runEvent(CString("open-url")), nullptr);
    EXPECT_EQ(plat::CProcess::detachedCount(), 0);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{row.logged});
  }
  EXPECT_FALSE(std::filesystem::exists(stubs.file("argv")));
}

TEST_F(CURLOpenerTest, WithoutAnAddressOrALauncherNothingStarts) {
  test::CViewTestTree tree;
  CObject* opener = tree.addObject(tree.ui, "ui:url-opener", "link");
  ASSERT_NE(opener, nullptr);
  {
    test::CLogCapture capture;
    ASSERT_EQ(opener->runEvent(CString("open-url")), nullptr);
    EXPECT_EQ(capture.count(), 0u);
  }
  ::setenv("PATH", stubs.file("empty").c_str(), 1);
  ASSERT_EQ(opener->setAttrString(CString("url"), CString("http://x/"), true), nullptr);
  test::CLogCapture capture;
  ASSERT_EQ(opener->runEvent(CString("open-url")), nullptr);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"The web page is not opened: \"http://x/\": xdg-open is not on PATH"});
  EXPECT_EQ(plat::CProcess::detachedCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(stubs.file("argv")));
}

} // namespace
} // namespace orv
