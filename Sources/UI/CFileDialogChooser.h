#pragma once

#include <string>
#include <vector>

#include "Core/CStringArray.h"

namespace orv {

struct CFileDialogRequest;

// The desktop's file chooser run as a program of its own: zenity, else
// kdialog (kdialog first on a KDE desktop), found on PATH. Builds its
// argument vector (no shell ever sees it) and reads its answer.
class CFileDialogChooser {
public:
  enum class Kind { kNone, kZenity, kKDialog };

  // The chooser's program path and kind; kNone with an empty path when
  // neither is on PATH.
  static Kind find(std::string& program);

  // The arguments for request; startFolder is absolute. program is argv[0].
  static std::vector<std::string> arguments(Kind kind, const std::string& program, const CFileDialogRequest& request,
                                            const std::string& startFolder);

  // The chosen paths from the chooser's exit and output: empty when it was
  // cancelled (exit status not 0), said nothing, overflowed or answered
  // anything but absolute paths. Several paths come one a line.
  static void parseAnswer(int exitCode, const std::string& output, bool overflowed, bool multiple,
                          CStringArray& paths);
};

} // namespace orv
