#pragma once

#include "Core/CAppData.h"

namespace orv {

// The product's store: "<maker>/<category>/<product>/" below the preferences
// folder, also read from "<product>/" beside the plug-in bundle; defaults
// "AppDataLocal_<name>".
class CAppDataLocal : public CAppData {
public:
  explicit CAppDataLocal(const CString& maker = kMakerName, const CString& category = kCategoryName,
                         const CString& product = kProductName) noexcept;
  ~CAppDataLocal() override;

  // The process's store, made at the first call and destroyed at unload.
  static CAppDataLocal& instance() noexcept;
};

} // namespace orv
