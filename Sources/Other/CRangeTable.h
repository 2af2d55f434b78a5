#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

// The named ranges of an image set: name -> {first, last} image index, kept
// sorted by name. Texts and views name images by range; an image is the
// first of its range.
class CRangeTable {
public:
  struct CRange {
    int32_t first = 0;
    int32_t last = 0;
    friend bool operator==(const CRange&, const CRange&) = default;
  };

  // The first index of the named range; 0 for the empty name and for a name
  // the table does not hold, which is logged as "Range not found <name>".
  int32_t find(const CString& name) const noexcept;
  // Silent: whether the table holds the name, and its range.
  bool lookup(const CString& name, int32_t& first, int32_t& last) const noexcept;

  void set(const CString& name, int32_t first, int32_t last);
  void clear() noexcept { ranges.clear(); }
  int32_t count() const noexcept { return ranges.count(); }

  CMap<CString, CRange> ranges;
};

} // namespace orv
