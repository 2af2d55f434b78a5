#include "CNameCheck.h"

#include <algorithm>
#include <cctype>

#include "CSourceText.h"

namespace orv::check {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
  for (char& c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

CNameCheck::CNameCheck(fs::path root, std::vector<std::string> words)
    : folder(fs::absolute(root)), names(std::move(words)) {}

int CNameCheck::run(std::FILE* out) {
  std::error_code error;
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc"))
      paths.push_back(it->path());
  }
  if (error) {
    std::fprintf(out, "%s: %s\n", folder.string().c_str(), error.message().c_str());
    return 1;
  }
  std::sort(paths.begin(), paths.end());
  int found = 0;
  const fs::path base = folder.parent_path();
  for (const fs::path& path : paths) {
    CSourceText text;
    const std::string shown = fs::relative(path, base).generic_string();
    if (!text.read(path)) {
      std::fprintf(out, "%s:1: cannot be read\n", shown.c_str());
      ++found;
      continue;
    }
    for (size_t i = 0; i < text.lines().size(); ++i) {
      const std::string code = lower(text.lines()[i]);
      for (const std::string& name : names) {
        if (code.find(lower(name)) != std::string::npos) {
          std::fprintf(out, "%s:%zu: \"%s\" outside a comment\n", shown.c_str(), i + 1,
                       name.c_str());
          ++found;
        }
      }
    }
  }
  return found;
}

} // namespace orv::check
