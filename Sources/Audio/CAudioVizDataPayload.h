#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"

namespace orv {

class CAudioVizData;
class CError;
class CInputStream;
class COutputStream;
class CString;

// The payload of "viz-data": float64 head time (the audio time of the
// latest exchange), then groups of int32 count (at least 1), the source
// name and count record envelopes, ended by int32 0. The collector writes
// it; editors read it with read, record by record.
class CAudioVizDataPayload : public CCheckedObject {
public:
  // Receives each record read (the visitor owns it) with its source name.
  class CVisitor {
  public:
    virtual ~CVisitor() = default;
    virtual void onRecord(const CString& source, CAudioVizData* record) = 0;
  };

  [[nodiscard]] static CError* writeHead(COutputStream& out, double headTime) noexcept;
  // count must be at least 1; the records follow with writeEnvelope.
  [[nodiscard]] static CError* writeGroupHead(COutputStream& out, int32_t count, const CString& source) noexcept;
  [[nodiscard]] static CError* writeEnd(COutputStream& out) noexcept;

  // Reads a whole payload; records of kinds that carry nothing are not
  // handed on. A count below 0, or more envelopes than the bytes left can
  // hold, is an error. Records read before a failure have been handed on.
  [[nodiscard]] static CError* read(CInputStream& in, double& headTime, CVisitor& visitor) noexcept;
};

} // namespace orv
