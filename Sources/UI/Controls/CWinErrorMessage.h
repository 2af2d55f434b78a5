#pragma once

#include "UI/Controls/CWinDrag.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:win-error-message": the root of the error window; "copy-to-clipboard"
// puts its "title-message" on the clipboard.
class CWinErrorMessage : public CWinDrag {
public:
  CWinErrorMessage() noexcept = default;
  ~CWinErrorMessage() override = default;

  [[nodiscard]] virtual CError* onCopyToClipboard();

  static CObject* create();
  static void registerEvents(CClassInfo* info);
};

} // namespace orv
