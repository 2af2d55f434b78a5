#pragma once

#include "Core/CAppData.h"

namespace orv {

// The store shared by the maker's audio plug-ins: "<maker>/<category>/"
// below the preferences folder, defaults "AppDataGroup_<name>".
class CAppDataGroup : public CAppData {
public:
  // Named after the product's identity.
  CAppDataGroup() noexcept;
  CAppDataGroup(const CString& maker, const CString& category) noexcept;
  ~CAppDataGroup() override;

  // The process's store, made at the first call and destroyed at unload.
  static CAppDataGroup& instance() noexcept;
};

} // namespace orv
