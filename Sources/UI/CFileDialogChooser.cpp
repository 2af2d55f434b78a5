#include "UI/CFileDialogChooser.h"

#include <cstdlib>
#include <cstring>

#include "Core/CUTF8String.h"
#include "Platform/CProcess.h"
#include "UI/CFileDialogRequest.h"

namespace orv {
namespace {

std::string utf8(const CString& text) {
  const CUTF8String bytes(text);
  return std::string(bytes.data(), size_t(bytes.byteLength()));
}

// A description in a chooser's filter syntax: no "|" (zenity's separator)
// and no line feed (kdialog's).
std::string description(const CString& text) {
  std::string out = utf8(text);
  for (char& c : out)
    if (c == '|' || c == '\n' || c == '\r')
      c = ' ';
  return out;
}

bool onKDE() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktop == nullptr)
    return false;
  // A colon-separated list, such as "KDE" or "ubuntu:KDE".
  const std::string names = std::string(":") + desktop + ":";
  return names.find(":KDE:") != std::string::npos;
}

// The start path: the folder, then the default name.
std::string startPath(const CFileDialogRequest& request, const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path.back() != '/')
    path += '/';
  if (request.mode != CFileDialogRequest::kFolder)
    path += utf8(request.name);
  return path;
}

} // namespace

CFileDialogChooser::Kind CFileDialogChooser::find(std::string& program) {
  const Kind order[2] = {onKDE() ? Kind::kKDialog : Kind::kZenity, onKDE() ? Kind::kZenity : Kind::kKDialog};
  for (const Kind kind : order) {
    program = plat::CProcess::findOnPath(kind == Kind::kZenity ? "zenity" : "kdialog");
    if (!program.empty())
      return kind;
  }
  return Kind::kNone;
}

std::vector<std::string> CFileDialogChooser::arguments(Kind kind, const std::string& program,
                                                       const CFileDialogRequest& request,
                                                       const std::string& startFolder) {
  std::vector<std::string> argv{program};
  const std::string start = startPath(request, startFolder);
  if (kind == Kind::kZenity) {
    argv.push_back("--file-selection");
    if (request.mode == CFileDialogRequest::kSave) {
      argv.push_back("--save");
      argv.push_back("--confirm-overwrite");
    } else if (request.mode == CFileDialogRequest::kFolder) {
      argv.push_back("--directory");
    } else if (request.multiple) {
      argv.push_back("--multiple");
      argv.push_back("--separator=\n");
    }
    argv.push_back("--filename=" + start);
    if (request.mode != CFileDialogRequest::kFolder)
      for (const auto& filter : request.filters)
        argv.push_back("--file-filter=" + description(filter.value) + " | *." + utf8(filter.key));
    return argv;
  }
  if (request.mode == CFileDialogRequest::kFolder) {
    argv.push_back("--getexistingdirectory");
    argv.push_back(start);
    return argv;
  }
  argv.push_back(request.mode == CFileDialogRequest::kSave ? "--getsavefilename" : "--getopenfilename");
  argv.push_back(start);
  std::string filters;
  for (const auto& filter : request.filters) {
    if (!filters.empty())
      filters += '\n';
    filters += description(filter.value) + " (*." + utf8(filter.key) + ")";
  }
  if (!filters.empty())
    argv.push_back(filters);
  if (request.mode == CFileDialogRequest::kOpen && request.multiple) {
    argv.push_back("--multiple");
    argv.push_back("--separate-output");
  }
  return argv;
}

void CFileDialogChooser::parseAnswer(int exitCode, const std::string& output, bool overflowed, bool multiple,
                                     CStringArray& paths) {
  paths.clear();
  if (exitCode != 0 || overflowed || output.empty())
    return;
  std::string text = output;
  if (text.back() == '\n')
    text.pop_back();
  std::vector<std::string> lines;
  if (multiple) {
    size_t begin = 0;
    for (;;) {
      const size_t end = text.find('\n', begin);
      const std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
      if (!line.empty())
        lines.push_back(line);
      if (end == std::string::npos)
        break;
      begin = end + 1;
    }
  } else if (!text.empty()) {
    lines.push_back(text);
  }
  for (const std::string& line : lines) {
    if (line[0] != '/' || line.find('\0') != std::string::npos) {
      paths.clear();
      return;
    }
    CString path;
    path.setUTF8(line.data(), int32_t(line.size()));
    paths.add(path);
  }
}

} // namespace orv
