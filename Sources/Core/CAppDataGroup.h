#pragma once

#include "Core/CAppData.h"

namespace orv {

// The store shared by the maker's audio plug-ins: "<maker>/<category>/"
// below the preferences folder, defaults "AppDataGroup_<name>".
class CAppDataGroup : public CAppData {
public:
  explicit CAppDataGroup(const CString& maker = kMakerName,
                         const CString& category = kCategoryName) noexcept;
  ~CAppDataGroup() override;

  // The process's store, made at the first call and destroyed at unload.
  static CAppDataGroup& instance() noexcept;
};

} // namespace orv
