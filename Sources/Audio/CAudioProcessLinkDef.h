#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CError;

// Tag "audio:process-link": one link from a port of a sibling process to a
// port of another. "src" and "dst" are "<process>" or "<process>/<port>";
// "*" stands for the enclosing process's own ports (inputs as a source,
// outputs as a destination). The link exists in state "state-id" (-1: the
// only state this product has) while none of its "bypass-state-id" states is
// active. Names are matched against siblings only when the graph is built.
class CAudioProcessLinkDef : public CObject {
public:
  CAudioProcessLinkDef() noexcept = default;
  ~CAudioProcessLinkDef() override;

  static CObject* create() { return new CAudioProcessLinkDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;

  // Splits one end at its first "/"; false when the port is not an integer
  // of 0 or more (0 without "/"). name may come out empty.
  static bool parseEnd(const CString& text, CString& name, int32_t& port) noexcept;
  // The integer tokens of 0 or more of a blank-separated list, in order.
  static void parseBypassIds(const CString& text, CArray<int32_t, 4>& ids);

  CString srcName;
  int32_t srcPort = 0;
  CString dstName;
  int32_t dstPort = 0;
  int32_t stateId = -1;
  CArray<int32_t, 4> bypassStateIds;

private:
  [[nodiscard]] CError* readEnd(const char* attr, CString& name, int32_t& port, const char* portMessage, const char* nameMessage);
};

} // namespace orv
