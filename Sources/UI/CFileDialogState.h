#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "Core/CMap.h"
#include "Core/CStringArray.h"
#include "Platform/CRecursiveMutex.h"
#include "UI/CFileDialogEntry.h"

namespace orv {

namespace plat {
class CProcess;
}

// The process's open file dialogs (CFileDialog::state()). The map and the
// next id are guarded by the lock; readers take copies (CFileDialog::
// getDialog). The chooser processes are owned here, by dialog id, and are
// touched on the main thread only.
class CFileDialogState {
public:
  CFileDialogState();
  ~CFileDialogState();
  CFileDialogState(const CFileDialogState&) = delete;
  CFileDialogState& operator=(const CFileDialogState&) = delete;

  // What looking up an unknown id yields: no companion, folder ".".
  CFileDialogEntry defaultEntry;
  CMap<int32_t, CFileDialogEntry> dialogs;
  int32_t nextId = 1;
  // The result of a cancelled or failed chooser: always empty.
  const CStringArray noResult;
  plat::CRecursiveMutex lock;

  // Main thread.
  std::map<int32_t, std::unique_ptr<plat::CProcess>> choosers;
  // The timer that ends the choosers of closed editors (0: none).
  int32_t watchTimer = 0;
};

} // namespace orv
