#pragma once

// Helpers of the orvtool tests: file contents, a scratch folder per test and
// runs of the built tool (ORVTOOL_PATH) with its standard streams captured.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/CScratchFolder.h"
#include "Support/TestFiles.h"

namespace orv::test {

struct ToolRun {
  int status = -1; // the exit code; 128 when killed
  std::string out;
  std::string err;
};

// Runs orvtool with args in workDir. Its standard output and error go to
// the files streams + "out" and streams + "err"; input, when not empty, is
// written to streams + "in" and read as its standard input (else /dev/null).
inline ToolRun runOrvtool(const std::vector<std::string>& args, const std::string& workDir,
                          const std::string& streams, const std::string& input = "") {
  const std::string inPath = input.empty() ? "/dev/null" : streams + "in";
  const std::string outPath = streams + "out", errPath = streams + "err";
  if (!input.empty())
    writeContent(inPath, input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workDir.c_str()) != 0)
      _exit(127);
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(ORVTOOL_PATH)};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ORVTOOL_PATH, argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  run.out = contentOf(outPath);
  run.err = contentOf(errPath);
  return run;
}

// A fresh folder under /tmp per test, removed at the end; orvtool runs in
// its subfolder workSub ("" for the folder itself) and leaves its streams in
// the folder's files streams + "in"/"out"/"err".
class COrvtoolFixture : public testing::Test {
protected:
  explicit COrvtoolFixture(std::string tag, std::string workSub = "", std::string streams = ".std")
      : mTag(std::move(tag)), mWorkSub(std::move(workSub)), mStreams(std::move(streams)) {}

  void SetUp() override {
    scratch.emplace("orvtool-" + mTag);
    ASSERT_FALSE(scratch->path.empty());
    folder = scratch->path;
  }
  void TearDown() override { scratch.reset(); }

  std::string path(const std::string& name) const { return folder + "/" + name; }
  // Files of the folder, the fixture's own stream files left out.
  std::vector<std::string> files() const {
    std::vector<std::string> names = filesIn(folder);
    std::erase_if(names, [this](const std::string& name) { return name.rfind(mStreams, 0) == 0; });
    return names;
  }

  ToolRun orvtool(const std::vector<std::string>& args, const std::string& input = "") const {
    return runOrvtool(args, mWorkSub.empty() ? folder : path(mWorkSub), path(mStreams), input);
  }

  std::optional<test::CScratchFolder> scratch;
  std::string folder;

private:
  std::string mTag, mWorkSub, mStreams;
};

} // namespace orv::test
