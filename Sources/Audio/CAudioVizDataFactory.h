#pragma once

#include <cstdint>

namespace orv {

class CAudioVizData;
class CError;
class CInputStream;

// Makes visualisation records of every kind: from a stream envelope, as a
// deep copy, or empty by kind.
class CAudioVizDataFactory {
public:
  // Reads one envelope: int32 kind, int32 size, then size bytes, which the
  // record is read from (and no further). Known kinds (0, 1, 3, 4) replace
  // the caller's record (released); any other kind is skipped and leaves no
  // record. A failure returns the error and leaves the caller's record as it
  // was. A size that is negative, above the cap or beyond the bytes left is
  // refused; without a known length the buffer grows with the data read.
  [[nodiscard]] static CError* createFromStream(CInputStream& in, CAudioVizData*& record) noexcept;
  // A deep copy with refCount 1 and no link; records of no known class copy
  // as plain (kind 2) records.
  static CAudioVizData* clone(const CAudioVizData& record);
  // A new record of the kind, or null for kinds that carry nothing.
  static CAudioVizData* createKind(int32_t kind);
};

} // namespace orv
