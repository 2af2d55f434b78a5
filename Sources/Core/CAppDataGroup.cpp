#include "Core/CAppDataGroup.h"

namespace orv {

CAppDataGroup::CAppDataGroup(const CString& maker, const CString& category) noexcept
  : CAppData(maker + "/" + category + "/", CString(), "AppDataGroup_") {}

CAppDataGroup::~CAppDataGroup() = default;

CAppDataGroup& CAppDataGroup::instance() noexcept {
  static CAppDataGroup store;
  return store;
}

} // namespace orv
