// Loads and unloads the built module TandemEcho.so through its bundle path.

#include <dlfcn.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using QueryFunction = int (*)(const char*, char*, int);

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string query(QueryFunction function, const char* what) {
  const int length = function(what, nullptr, 0);
  if (length < 0)
    return "<unknown>";
  std::string answer(size_t(length) + 1, '\0');
  EXPECT_EQ(function(what, answer.data(), length + 1), length);
  answer.resize(size_t(length));
  return answer;
}

class TandemEchoModuleTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tandemecho-log-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    logPath = pattern;
    ASSERT_EQ(setenv("ORV_LOG_FILE", pattern, 1), 0);
  }
  void TearDown() override {
    unsetenv("ORV_LOG_FILE");
    unlink(logPath.c_str());
  }

  // One load and unload; the answers to the questions asked in between.
  struct CLoad {
    std::string application, tags, seed, tree, unknown;
  };
  CLoad loadOnce() {
    CLoad load;
    void* module = dlopen(ORV_TANDEMECHO_MODULE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    if (module == nullptr)
      return load;
    auto function = reinterpret_cast<QueryFunction>(dlsym(module, "orvModuleQuery"));
    EXPECT_NE(function, nullptr);
    // The library stays inside the module.
    EXPECT_EQ(dlsym(module, "_ZN3orv12CApplication3getEv"), nullptr);
    if (function != nullptr) {
      load.application = query(function, "application");
      load.tags = query(function, "tag-count");
      load.seed = query(function, "seed");
      load.tree = query(function, "shared-tree");
      load.unknown = query(function, "no-such-question");
    }
    EXPECT_EQ(dlclose(module), 0);
    return load;
  }

  std::string logPath;
};

TEST_F(TandemEchoModuleTest, LoadingStartsTheLibraryAndUnloadingFinishesIt) {
  const CLoad load = loadOnce();
  EXPECT_EQ(load.application, "1");
  EXPECT_EQ(load.tags, "121");
  EXPECT_EQ(load.unknown, "<unknown>");
  EXPECT_THAT(load.tree, testing::HasSubstr("core:object project\n"));

  // Written by the module before dlclose returned.
  const std::vector<std::string> lines = linesOf(logPath);
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Initializing application...");
  EXPECT_THAT(lines[1], testing::StartsWith("loadXMLData \"SharedData.xml\" init time: "));
  EXPECT_EQ(lines[2], "Finalizing application...");
}

TEST_F(TandemEchoModuleTest, EveryLoadStartsAgainWithItsOwnSeed) {
  const CLoad first = loadOnce();
  const CLoad second = loadOnce();
  EXPECT_EQ(second.application, "1");
  EXPECT_EQ(second.tags, "121");
  EXPECT_EQ(first.tree, second.tree);
  EXPECT_FALSE(first.seed.empty());
  EXPECT_NE(first.seed, second.seed);

  std::vector<std::string> starts, ends;
  for (const std::string& line : linesOf(logPath)) {
    if (line == "Initializing application...")
      starts.push_back(line);
    if (line == "Finalizing application...")
      ends.push_back(line);
  }
  EXPECT_EQ(starts.size(), 2u);
  EXPECT_EQ(ends.size(), 2u);
}

} // namespace
