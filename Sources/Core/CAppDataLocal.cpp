#include "Core/CAppDataLocal.h"

#include "Core/CProductIdentity.h"

namespace orv {

CAppDataLocal::CAppDataLocal() noexcept
  : CAppDataLocal(CProductIdentity::get().maker, CProductIdentity::get().category,
                  CProductIdentity::get().product) {}

CAppDataLocal::CAppDataLocal(const CString& maker, const CString& category,
                             const CString& product) noexcept
  : CAppData(maker.isEmpty() || category.isEmpty() || product.isEmpty()
                 ? CString()
                 : maker + "/" + category + "/" + product + "/",
             product.isEmpty() ? CString() : product + "/", "AppDataLocal_") {}

CAppDataLocal::~CAppDataLocal() = default;

CAppDataLocal& CAppDataLocal::instance() noexcept {
  static CAppDataLocal store;
  return store;
}

} // namespace orv
