#include "Core/CAppDataGlobal.h"

#include "Core/CProductIdentity.h"

namespace orv {

CAppDataGlobal::CAppDataGlobal() noexcept : CAppDataGlobal(CProductIdentity::get().maker) {}

CAppDataGlobal::CAppDataGlobal(const CString& maker) noexcept
  : CAppData(maker.isEmpty() ? CString() : maker + "/", CString(), "AppDataGlobal_") {}

CAppDataGlobal::~CAppDataGlobal() = default;

CAppDataGlobal& CAppDataGlobal::instance() noexcept {
  static CAppDataGlobal store;
  return store;
}

} // namespace orv
