#pragma once

#include <cstdint>
#include <string>

#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "UI/CFileDialogEntry.h"
#include "UI/CFileDialogRequest.h"

namespace orv {

class CError;
class CFileDialogState;
class CView;

// The file dialog: a view asks for a file to open, a name to save under or
// a folder, and gets the answer later as its request's result event, sent
// in the view's name to that event's listeners. The dialog is registered
// under a new id; its open step and its close step are posted to the main
// loop, so nothing runs inside the handler that asked. The chooser is a
// program of its own (CFileDialogChooser) whose answer arrives through the
// loop's watches: nothing waits for it. The chosen folder is remembered as
// an "adat" string under the request's last-folder key.
//
// Results are stored as text: a file named "007" stays "007". The start
// folder given to the chooser is absolute (else the home folder). A dialog
// with an invalid mode is removed after its error. A chooser whose editor
// (the owner's event host) is gone gets SIGTERM and delivers nothing.
// Main thread.
class CFileDialog {
public:
  // Headless chooser: fills paths with the chosen absolute paths and
  // answers true, or answers false for a cancel.
  using Script = bool (*)(void* context, const CFileDialogEntry& entry, const std::string& startFolder,
                          CStringArray& paths);

  // How often the running choosers' editors are checked, in milliseconds.
  static constexpr uint64_t kWatchMs = 100;

  static CFileDialogState& state();

  // Registers a dialog for view and posts its open step; id, when given,
  // receives the dialog's id (0 on failure). Fails only on a stored last
  // folder that is no string. Without a chooser on PATH the dialog is
  // registered all the same (it cancels) and the view shows the error.
  [[nodiscard]] static CError* init(CView& view, const CFileDialogRequest& request, int32_t* id = nullptr);
  // The open step: runs the chooser of the dialog. An invalid mode is an
  // error (the dialog is closed).
  [[nodiscard]] static CError* handleEvent(CFileDialogState& state, int32_t id);
  // Delivers the result (posted to the listeners) unless the list is empty
  // or begins with an empty entry, then posts the close step.
  static void sendResult(CFileDialogState& state, int32_t id, const CStringArray& results);
  // The close step: forgets the dialog and its chooser.
  static void postClose(CFileDialogState& state, int32_t id);
  // A copy of the entry, or of the default entry for an unknown id.
  static CFileDialogEntry getDialog(CFileDialogState& state, int32_t id);

  // Every occurrence of search, left to right, resuming after each inserted
  // replacement; an empty search changes nothing.
  static void replaceAll(CString& text, const CString& search, const CString& replacement);
  // At the last "/": the folder before it, the name after it; both empty
  // without one.
  static void splitPath(const CString& path, CString& folder, CString& name);
  // The save mode's default name: | \ / * " > < ? and control characters
  // become spaces.
  static void cleanName(CString& name);
  // The folder as given to the chooser: itself when absolute, else the
  // home folder.
  static std::string startFolder(const CString& folder);

  // Tests and tools: answer with script instead of a chooser program (null:
  // the program again).
  static void setScriptedChooser(Script script, void* context) noexcept;

private:
  static void openStep(void* context, int64_t id);
  static void closeStep(void* context, int64_t id);
  static void watchStep(void* context, int64_t arg);
  static void onChooserExit(void* context, plat::CProcess& process);
  // The result list of the chosen paths, as a panel gives it.
  static void resultList(const CFileDialogRequest& request, const CStringArray& paths, CStringArray& results);
  static void deliver(const CFileDialogEntry& entry, const CStringArray& results);
  static void startChooser(CFileDialogState& state, int32_t id, const CFileDialogEntry& entry);
};

} // namespace orv
