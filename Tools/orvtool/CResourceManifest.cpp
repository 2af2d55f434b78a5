#include "CResourceManifest.h"

#include <cstddef>

namespace orv::tool {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Reads one field at text[i], leaving i behind it. Returns an empty problem
// on success.
std::string readField(const std::string& text, size_t& i, std::string& field) {
  field.clear();
  if (text[i] != '"') {
    while (i < text.size() && !isBlank(text[i])) {
      if (text[i] == '"')
        return "'\"' inside an unquoted field";
      field += text[i++];
    }
    return {};
  }
  ++i;
  for (;;) {
    if (i >= text.size())
      return "unterminated quoted field";
    const char c = text[i++];
    if (c == '"')
      break;
    if (c == '\\') {
      if (i >= text.size() || (text[i] != '"' && text[i] != '\\'))
        return "unknown escape in a quoted field (only \\\" and \\\\)";
      field += text[i++];
    } else {
      field += c;
    }
  }
  if (i < text.size() && !isBlank(text[i]))
    return "text right after a quoted field";
  return {};
}

} // namespace

bool CResourceManifest::parse(const std::string& text, const std::string& folder,
                              std::string& error, const std::string& buildFolder) {
  mRows.clear();
  size_t start = 0;
  // A UTF-8 byte order mark is no part of the first row.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    start = 3;
  int lineNumber = 0;
  while (start < text.size()) {
    ++lineNumber;
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();

    std::string problem;
    for (char c : line)
      if ((unsigned char)c < 0x20 && c != '\t')
        problem = "control character";
    std::vector<std::string> fields;
    size_t i = 0;
    while (problem.empty()) {
      while (i < line.size() && isBlank(line[i]))
        ++i;
      if (i >= line.size() || (fields.empty() && line[i] == '#'))
        break;
      std::string field;
      problem = readField(line, i, field);
      fields.push_back(field);
    }
    if (problem.empty() && fields.empty())
      continue;
    if (problem.empty() && fields.size() != 2)
      problem = "expected a resource name and a file path";
    else if (problem.empty() && fields[0].empty())
      problem = "empty resource name";
    else if (problem.empty() && fields[1].empty())
      problem = "empty file path";
    const bool inBuild = problem.empty() && fields[1].compare(0, 9, kBuildPrefix) == 0;
    if (inBuild && buildFolder.empty())
      problem = "\"${BUILD}\" used without a build folder";
    else if (inBuild && fields[1].size() == 9)
      problem = "empty file path";
    if (!problem.empty()) {
      error = std::to_string(lineNumber) + ": " + problem;
      mRows.clear();
      return false;
    }
    std::string path = fields[1];
    if (inBuild) {
      path = buildFolder;
      if (path.back() != '/')
        path += '/';
      path += fields[1].substr(9);
    } else if (path[0] != '/' && !folder.empty()) {
      path = folder + "/" + path;
    }
    mRows.push_back({fields[0], path, lineNumber});
  }
  return true;
}

} // namespace orv::tool
