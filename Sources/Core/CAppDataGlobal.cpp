#include "Core/CAppDataGlobal.h"

namespace orv {

CAppDataGlobal::CAppDataGlobal(const CString& maker) noexcept
  : CAppData(maker + "/", CString(), "AppDataGlobal_") {}

CAppDataGlobal::~CAppDataGlobal() = default;

CAppDataGlobal& CAppDataGlobal::instance() noexcept {
  static CAppDataGlobal store;
  return store;
}

} // namespace orv
