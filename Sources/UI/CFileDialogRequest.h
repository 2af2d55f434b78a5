#pragma once

#include <cstdint>

#include "Core/CAttrMap.h"
#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

// What a view asks of the file dialog (CFileDialog::init).
struct CFileDialogRequest {
  enum Mode : int32_t { kOpen = 0, kSave = 1, kFolder = 2 };

  // kOpen, kSave or kFolder; any other value fails when the chooser is to run.
  int32_t mode = kOpen;
  // The start folder; replaced by the remembered one under lastFolderKey.
  CString folder = CString(".");
  // The default file name; cleaned in save mode.
  CString name;
  // Without a dot; appended to chosen names that have none.
  CString extension;
  // Extension (without a dot) to its description, in map order.
  CMap<CString, CString> filters;
  // Open mode: several files; the result entries are numbered.
  bool multiple = false;
  // The event sent in the requesting view's name.
  CString resultEvent;
  // Copied into the result event's data first.
  CAttrMap resultParams;
  // Where the chosen folder is remembered ("adat"); a leading "/" selects
  // the global store. Empty for none.
  CString lastFolderKey;
};

} // namespace orv
