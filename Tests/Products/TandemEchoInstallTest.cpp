// The bundle installed as the README tells its user: "cmake --install" of
// a build tree into a plug-in folder gives the bundle there and nothing
// else, and the test host lists the installed bundle's presets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Support/CScratchFolder.h"
#include "Support/TestCommands.h"

namespace {

using orv::test::runCommand;

TEST(TandemEchoInstallTest, InstallingPutsTheBundleIntoTheFolderWithItsPresets) {
  orv::test::CScratchFolder scratch{"install"};
  const std::string folder = scratch.file("vst3");
  int status = 0;
  std::string out = runCommand(std::string("'" ORV_CMAKE_COMMAND "' --install '" ORV_BUILD_TREE "' --prefix ") + folder,
                               &status);
  ASSERT_EQ(status, 0) << out;

  // The bundle and nothing beside it.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), folder).string());
  EXPECT_THAT(files, testing::ElementsAre("TandemEcho.vst3/Contents/x86_64-linux/TandemEcho.so"));

  out = runCommand(std::string(ORVLOAD_PATH) + " info " + folder + "/TandemEcho.vst3", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_THAT(out, testing::HasSubstr("class 0: \"Tandem Echo\", Audio Module Class"));
  std::vector<std::string> programs;
  for (size_t at = out.find("\nprogram "); at != std::string::npos; at = out.find("\nprogram ", at + 1)) {
    const size_t open = out.find('"', at);
    programs.push_back(out.substr(open + 1, out.find('"', open + 1) - open - 1));
  }
  EXPECT_THAT(programs, testing::ElementsAre("Default", "Stereo Ping-Pong", "Low-Pass Delay", "Low-Pass Tremolo",
                                             "Vintage Ping-Pong", "Overdriven Delay", "Guitar Delay", "Arctic Delay",
                                             "Cathedral", "Room Delay", "Flutter"));
}

} // namespace
