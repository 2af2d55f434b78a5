#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orv::test {

// A fresh folder "/tmp/orv-<name>-XXXXXX", removed with everything in it
// when it goes out of scope (std::filesystem, no shell).
class CScratchFolder {
public:
  explicit CScratchFolder(const std::string& name = "scratch") {
    std::string pattern = "/tmp/orv-" + name + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << pattern;
    if (made != nullptr)
      path = made;
  }
  ~CScratchFolder() {
    if (path.empty())
      return;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    EXPECT_FALSE(error) << path << ": " << error.message();
  }
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  // path + "/" + name.
  std::string file(const std::string& name) const { return path + "/" + name; }

  // Empty when the folder could not be made (the test has failed then).
  std::string path;
};

} // namespace orv::test
