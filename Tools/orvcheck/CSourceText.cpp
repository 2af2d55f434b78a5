#include "CSourceText.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace orv::check {

namespace {

bool isIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The text with every comment replaced by blanks; line feeds stay.
std::string blankComments(const std::string& in) {
  enum class State { kCode, kLineComment, kBlockComment, kString, kChar, kRawString };
  State state = State::kCode;
  std::string out = in;
  std::string rawEnd; // ")delim\"" of the raw string being read
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    const char next = i + 1 < in.size() ? in[i + 1] : '\0';
    switch (state) {
    case State::kCode:
      if (c == '/' && next == '/') {
        state = State::kLineComment;
        out[i] = ' ';
      } else if (c == '/' && next == '*') {
        state = State::kBlockComment;
        out[i] = out[i + 1] = ' ';
        ++i;
      } else if (c == '"' && i > 0 && in[i - 1] == 'R' && (i < 2 || !isIdentChar(in[i - 2]) ||
                                                           in[i - 2] == '8' || in[i - 2] == 'u' ||
                                                           in[i - 2] == 'U' || in[i - 2] == 'L')) {
        const size_t open = in.find('(', i + 1);
        if (open == std::string::npos)
          return out;
        // The delimiter between the quote and the parenthesis, closed as ")delim\"".
        rawEnd.assign(1, ')');
        rawEnd.append(in, i + 1, open - i - 1);
        rawEnd.push_back('"');
        state = State::kRawString;
        i = open;
      } else if (c == '"') {
        state = State::kString;
      } else if (c == '\'' && (i == 0 || !isIdentChar(in[i - 1]))) {
        // After a digit or letter it is a digit separator (1'000).
        state = State::kChar;
      }
      break;
    case State::kLineComment:
      if (c == '\n')
        state = State::kCode;
      else
        out[i] = ' ';
      break;
    case State::kBlockComment:
      if (c == '*' && next == '/') {
        out[i] = out[i + 1] = ' ';
        ++i;
        state = State::kCode;
      } else if (c != '\n') {
        out[i] = ' ';
      }
      break;
    case State::kString:
    case State::kChar:
      if (c == '\\')
        ++i;
      else if ((state == State::kString && c == '"') || (state == State::kChar && c == '\'') ||
               c == '\n')
        state = State::kCode;
      break;
    case State::kRawString:
      if (in.compare(i, rawEnd.size(), rawEnd) == 0) {
        i += rawEnd.size() - 1;
        state = State::kCode;
      }
      break;
    }
  }
  return out;
}

} // namespace

bool CSourceText::read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad())
    return false;
  assign(text.str());
  return true;
}

void CSourceText::assign(const std::string& text) {
  codeLines.clear();
  std::istringstream in(blankComments(text));
  for (std::string line; std::getline(in, line);)
    codeLines.push_back(line);
}

} // namespace orv::check
