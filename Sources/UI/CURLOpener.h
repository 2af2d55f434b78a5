#pragma once

#include "Core/CObject.h"

namespace orv {

class CClassInfo;
class CError;
class CString;

// "ui:url-opener": on "open-url" hands its "url" to the desktop's browser
// through xdg-open, started without a shell and never waited for. Only
// http and https addresses go out; an address with a control character, a
// leading "-" or another scheme is refused and logged. Spaces are sent as
// "%20". Main thread.
class CURLOpener : public CObject {
public:
  // Always null: a refused address or a missing launcher is logged.
  [[nodiscard]] virtual CError* onOpen();

  // Why the address may not be opened, or null when it may.
  static const char* refusal(const CString& url) noexcept;
  // The address as sent: every " " as "%20".
  static CString escaped(const CString& url);

  static CObject* create();
  static void registerEvents(CClassInfo* info);
};

} // namespace orv
