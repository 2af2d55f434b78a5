#pragma once

// The module's log in a temporary file of the test's own: ORV_LOG_FILE
// names it while the test runs (the module reads it at load), and the lines
// written there can be read back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace orv::test {

class CModuleLogFixture : public testing::Test {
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

  std::vector<std::string> logLines() const {
    std::ifstream in(logPath, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  // How many lines of the log are exactly text.
  int64_t logCount(const std::string& text) const {
    int64_t n = 0;
    for (const std::string& line : logLines())
      n += line == text;
    return n;
  }

  std::string logPath;
};

} // namespace orv::test
