#include "Core/CAppDataGroup.h"

#include "Core/CProductIdentity.h"

namespace orv {

CAppDataGroup::CAppDataGroup() noexcept
  : CAppDataGroup(CProductIdentity::get().maker, CProductIdentity::get().category) {}

CAppDataGroup::CAppDataGroup(const CString& maker, const CString& category) noexcept
  : CAppData(maker.isEmpty() || category.isEmpty() ? CString() : maker + "/" + category + "/",
             CString(), "AppDataGroup_") {}

CAppDataGroup::~CAppDataGroup() = default;

CAppDataGroup& CAppDataGroup::instance() noexcept {
  static CAppDataGroup store;
  return store;
}

} // namespace orv
