#include "UI/CFileDialogState.h"

#include "Platform/CMainLoop.h"
#include "Platform/CProcess.h"

namespace orv {

// The loop is made first, so it outlives the state at exit.
CFileDialogState::CFileDialogState() { (void)plat::CMainLoop::instance(); }

CFileDialogState::~CFileDialogState() {
  if (watchTimer != 0)
    plat::CMainLoop::instance().removeTimer(watchTimer);
}

} // namespace orv
