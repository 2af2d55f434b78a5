// "orvload snapshot" on the built bundle, end to end: the editor opened in
// the host's window on a private Xvfb at scales 1 and 2, read back once it
// settled, equals byte for byte what orvshow writes of the same window
// through the window layer and through the headless render, and the
// committed picture. The pictures stay in the build tree. Bad input gets
// its reason and exit code 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Support/CScratchFolder.h"
#include "Support/CXvfb.h"
#include "Support/TestCommands.h"

namespace orv {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class OrvloadSnapshotTest : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(ORV_EDITOR_PICTURES); }
  // The command with the user's stores in a folder of the test's.
  std::string run(const std::string& command, int& status) {
    return test::runCommand("XDG_CONFIG_HOME=" + stores.path + " " + command, &status);
  }
  static std::string picture(const std::string& name) { return std::string(ORV_EDITOR_PICTURES) + "/" + name; }
  test::CScratchFolder stores{"snapshot"};
};

TEST_F(OrvloadSnapshotTest, TheBundlesWindowEqualsOrvshowAtScalesOneAndTwo) {
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(scale);
    const std::string shot = picture(std::string("snapshot@") + scale + ".png");
    const std::string layer = picture(std::string("window-layer@") + scale + ".png");
    const std::string render = picture(std::string("render@") + scale + ".png");
    for (const std::string& file : {shot, layer, render})
      std::filesystem::remove(file);
    int status = 0;
    std::string log = run(std::string(ORVLOAD_PATH) + " snapshot " ORV_TANDEMECHO_BUNDLE " " + shot + " --scale " + scale,
                          status);
    ASSERT_EQ(status, 0) << log;
    log = run(std::string(ORVSHOW_PATH) + " --window-layer --scale " + scale + " " + layer, status);
    ASSERT_EQ(status, 0) << log;
    log = run(std::string(ORVSHOW_PATH) + " --scale " + scale + " " + render, status);
    ASSERT_EQ(status, 0) << log;
    const std::string bytes = readFile(shot);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == readFile(layer)) << shot << " differs from " << layer;
    EXPECT_TRUE(bytes == readFile(render)) << shot << " differs from " << render;
    EXPECT_TRUE(bytes == readFile(std::string(ORV_EDITOR_GOLDEN) + "/MainWindow@" + scale + ".png"));
  }
}

TEST_F(OrvloadSnapshotTest, BadInputGetsItsReason) {
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      {"snapshot", "snapshot wants a MODULE and an OUT.png"},
      {"snapshot " ORV_TANDEMECHO_BUNDLE " out.png --scale 4", "scale"},
      {"snapshot " ORV_TANDEMECHO_BUNDLE " out.png --display 0", "--display wants :N, not 0"},
      {"snapshot " ORV_TANDEMECHO_BUNDLE " out.png --frame", "unknown option --frame of snapshot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    int status = 0;
    const std::string log = run(std::string(ORVLOAD_PATH) + " " + c.args, status);
    EXPECT_EQ(status, 2) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
  }
  EXPECT_FALSE(std::filesystem::exists("out.png"));
}

TEST_F(OrvloadSnapshotTest, AScreenTheDisplayLacksGetsItsReason) {
  test::CXvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.start(error)) << error;
  const std::string shot = stores.path + "/screen5.png";
  int status = 0;
  const std::string log = run(std::string(ORVLOAD_PATH) + " snapshot " ORV_TANDEMECHO_BUNDLE " " + shot +
                                  " --display " + xvfb.display() + ".5",
                              status);
  EXPECT_EQ(status, 1) << log;
  EXPECT_NE(log.find("orvload: cannot open the X display " + xvfb.display() + ".5 (no such screen)"),
            std::string::npos)
      << log;
  EXPECT_FALSE(std::filesystem::exists(shot));
}

} // namespace
} // namespace orv
