// orvshow, the built program: the main window at scales 1 and 2, whole and
// in sectors, through the headless render and through the window layer,
// equals the committed pictures byte for byte with nothing logged that
// names a missing colour, image range or target; bad options and a
// template that does not exist exit non-zero with the reason. The pictures
// it wrote stay in the build tree.
//
// After a change of the look, the pictures are made again with
//   build/asan/Tools/orvshow [--scale 2] Tests/Products/Editor/MainWindow@1.png (@2)
// run with XDG_CONFIG_HOME set to an empty folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support/CScratchFolder.h"
#include "Support/TestCommands.h"

namespace orv {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The log lines of a missing colour, image range or target object.
std::vector<std::string> missingNames(const std::string& log) {
  static const char* const kMarks[] = {"Color not found", "Range not found", "Target object not found"};
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, end - at);
    for (const char* mark : kMarks)
      if (line.find(mark) != std::string::npos) {
        out.push_back(line);
        break;
      }
    at = end + 1;
  }
  return out;
}

class OrvshowTest : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(ORV_EDITOR_PICTURES); }
  // orvshow with the arguments, the user's stores in a folder of the test's.
  std::string run(const std::string& args, int& status) {
    return test::runCommand("XDG_CONFIG_HOME=" + stores.path + " " ORVSHOW_PATH " " + args, &status);
  }
  test::CScratchFolder stores{"orvshow"};
};

TEST_F(OrvshowTest, TheMainWindowEqualsItsPictureWholeInSectorsAndThroughTheWindowLayer) {
  const struct {
    const char* args;
    const char* golden;
  } cases[] = {
      {"", "MainWindow@1.png"},
      {"--sectors 3", "MainWindow@1.png"},
      {"--window-layer", "MainWindow@1.png"},
      {"--scale 2", "MainWindow@2.png"},
      {"--scale 2 --sectors 3", "MainWindow@2.png"},
      {"--scale 2 --window-layer", "MainWindow@2.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string name = std::string("orvshow ") + c.args;
    for (char& ch : name)
      ch = ch == ' ' ? '_' : ch;
    const std::string out = std::string(ORV_EDITOR_PICTURES) + "/" + name + ".png";
    std::filesystem::remove(out);
    int status = 0;
    const std::string log = run(std::string(c.args) + " " + out, status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(missingNames(log), std::vector<std::string>{});
    const std::string golden = readFile(std::string(ORV_EDITOR_GOLDEN) + "/" + c.golden);
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(readFile(out) == golden) << out << " differs from " << c.golden;
  }
}

TEST_F(OrvshowTest, BadInputExitsNonZeroWithTheReasonAndWritesNothing) {
  const struct {
    const char* args;
    int status;
    const char* reason;
  } cases[] = {
      {"--scale 9", 2, "--scale: a number from 1 to 3, not '9'"},
      {"--sectors 0", 2, "--sectors: a whole number from 1 to 64"},
      {"--param WetGain", 2, "--param: NAME=TEXT, not 'WetGain'"},
      {"--frobnicate", 2, "unknown option or missing value: --frobnicate"},
      {"--param Nope=1", 2, "--param Nope=1: no parameter named \"Nope\"; the parameters are Bypass, Oversmp, HostBPM"},
      {"--param Program=Cathedral", 2,
       "--param Program=Cathedral: \"Cathedral\" is no value of \"Program\" (Default to Flutter)"},
      {"--open ui:no-such-window", 1, "Run-time template 'ui:no-such-window' does not exist."},
      {"--open ui:update-timer", 1, "the template 'ui:update-timer' is not a window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = stores.file("out.png");
    int status = 0;
    const std::string log = run(std::string(c.args) + " " + out, status);
    EXPECT_EQ(status, c.status) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  int status = 0;
  EXPECT_NE(run("", status).find("no output file"), std::string::npos);
  EXPECT_EQ(status, 2);
}

} // namespace
} // namespace orv
