#pragma once

#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CTextView.h"

namespace orv {

class CClassInfo;
class CError;
class CURLOpener;

// "ui:last-check-date": the date of the last version check, as text; "check"
// reports that a check was made.
class CLastCheckDate : public CTextView {
public:
  CLastCheckDate() noexcept = default;
  ~CLastCheckDate() override = default;

  [[nodiscard]] virtual CError* onCheckPerformed();

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  CString storedDate;
  CString titleTemplate;
  CTarget<CURLOpener*> urlOpener;
};

} // namespace orv
