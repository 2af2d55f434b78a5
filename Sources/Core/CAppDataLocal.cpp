#include "Core/CAppDataLocal.h"

namespace orv {

CAppDataLocal::CAppDataLocal(const CString& maker, const CString& category,
                             const CString& product) noexcept
  : CAppData(maker + "/" + category + "/" + product + "/", product + "/", "AppDataLocal_") {}

CAppDataLocal::~CAppDataLocal() = default;

CAppDataLocal& CAppDataLocal::instance() noexcept {
  static CAppDataLocal store;
  return store;
}

} // namespace orv
