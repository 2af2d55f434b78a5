#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::check {

// Looks for names (any case) in the code of every source below a folder,
// comments left out: the library's sources must not hold the product's
// names, which the product gives it at start-up.
class CNameCheck {
public:
  CNameCheck(std::filesystem::path folder, std::vector<std::string> names);
  // Reports each line that holds a name as "path:line: ..." on out and
  // returns their count; a folder that cannot be read counts as one.
  int run(std::FILE* out);

private:
  std::filesystem::path folder;
  std::vector<std::string> names;
};

} // namespace orv::check
