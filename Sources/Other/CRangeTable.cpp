#include "Other/CRangeTable.h"

#include "Core/CLog.h"

namespace orv {

int32_t CRangeTable::find(const CString& name) const noexcept {
  if (name.isEmpty())
    return 0;
  int32_t first = 0, last = 0;
  if (lookup(name, first, last))
    return first;
  log(CString("Range not found <", name) + ">");
  return 0;
}

bool CRangeTable::lookup(const CString& name, int32_t& first, int32_t& last) const noexcept {
  const auto* node = ranges.find(name);
  if (node == nullptr)
    return false;
  first = node->value.first;
  last = node->value.last;
  return true;
}

void CRangeTable::set(const CString& name, int32_t first, int32_t last) {
  ranges[name] = CRange{first, last};
}

} // namespace orv
