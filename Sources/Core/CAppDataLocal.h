#pragma once

#include "Core/CAppData.h"

namespace orv {

// The product's store: "<maker>/<category>/<product>/" below the preferences
// folder, also read from "<product>/" beside the plug-in bundle; defaults
// "AppDataLocal_<name>".
class CAppDataLocal : public CAppData {
public:
  // Named after the product's identity.
  CAppDataLocal() noexcept;
  CAppDataLocal(const CString& maker, const CString& category, const CString& product) noexcept;
  ~CAppDataLocal() override;

  // The process's store, made at the first call and destroyed at unload.
  static CAppDataLocal& instance() noexcept;
};

} // namespace orv
