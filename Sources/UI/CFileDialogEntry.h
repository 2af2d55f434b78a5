#pragma once

#include <cstdint>
#include <string>

#include "Core/CString.h"
#include "UI/CFileDialogRequest.h"

namespace orv {

namespace plat {
class CProcess;
}

// One open file dialog, as CFileDialogState keeps it.
struct CFileDialogEntry {
  // The dialog's chooser process (owned by the state), null once the dialog
  // is closed and in the default entry.
  plat::CProcess* companion = nullptr;
  CFileDialogRequest request;
  // The requesting view's full name and its event host's id.
  CString owner;
  int32_t ownerHostId = 0;
  // The chooser program found for the request (empty: none on PATH).
  std::string chooser;
};

} // namespace orv
