#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orv::check {

// A C++ source read as its lines of code: comments are blanked out (string
// and character literals stay), so a check sees only what the compiler
// sees. Line i of lines is line i + 1 of the file.
class CSourceText {
public:
  // False when the file cannot be read.
  bool read(const std::filesystem::path& path);
  // For a text already in memory.
  void assign(const std::string& text);

  const std::vector<std::string>& lines() const { return codeLines; }

private:
  std::vector<std::string> codeLines;
};

} // namespace orv::check
