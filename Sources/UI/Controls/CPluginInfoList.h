#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"
#include "UI/CView.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:plugin-infolist": the product information cards, one shown at a
// time; "sel-next" and "sel-prev" step through them.
class CPluginInfoList : public CView {
public:
  CPluginInfoList() noexcept = default;
  ~CPluginInfoList() override = default;

  [[nodiscard]] virtual CError* onSelNext();
  [[nodiscard]] virtual CError* onSelPrev();

  int32_t getCurrentEntry() const noexcept { return currentEntry; }
  int32_t getEntryCount() const noexcept { return entries.count(); }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  // -1: none.
  int32_t currentEntry = -1;
  CArray<CString, 4> entries;
};

} // namespace orv
