#pragma once

#include "Core/CAppData.h"

namespace orv {

// The store shared by all of the maker's products: "<maker>/" below the
// preferences folder, defaults "AppDataGlobal_<name>".
class CAppDataGlobal : public CAppData {
public:
  // Named after the product's identity.
  CAppDataGlobal() noexcept;
  explicit CAppDataGlobal(const CString& maker) noexcept;
  ~CAppDataGlobal() override;

  // The process's store, made at the first call and destroyed at unload.
  static CAppDataGlobal& instance() noexcept;
};

} // namespace orv
