#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CAudioParamAllocDef;
class CAudioParamDef;
class CAudioParamFilterDef;
class CAudioParamRemapDef;
class CAudioParamSharedStorage;
class CError;

// The parameter side of a process definition: its slot allocations by index,
// remaps, shared storages, filters and parameter definitions, sorted out of
// its children once. Names are relative to the process instance and begin
// with "."; a "core:object" child is a group whose short name goes between
// (".io-params.in-routing"). Only one level of grouping is read.
class CAudioProcessDefBaseInit : public CObject {
public:
  struct CSharedStorageEntry {
    const CAudioParamSharedStorage* def = nullptr;
    CString name;
  };
  struct CFilterEntry {
    CAudioParamFilterDef* def = nullptr;
    // "" for a direct child, ".group" inside a group.
    CString prefix;
  };
  struct CParamEntry {
    const CAudioParamDef* def = nullptr;
    CString name;
  };

  CAudioProcessDefBaseInit() noexcept = default;
  ~CAudioProcessDefBaseInit() override;

  [[nodiscard]] CError* initChilds() override;

  // The full name that a name relative to base denotes, whether or not it
  // exists: "/a.b" is a.b; each leading "^" cuts base before its last "."
  // (to empty without one); an empty rest gives what is left, a rest that
  // begins with "." is appended as it is, any other after a ".". Processes,
  // filters and remaps share CAudioParamRemapDef's implementation.
  static CString resolveName(const CString& name, const CString& base);

  // A later allocation of an index replaces an earlier one.
  CMap<int32_t, const CAudioParamAllocDef*> paramAllocs;
  CArray<const CAudioParamRemapDef*, 4> remaps;
  CArray<CSharedStorageEntry, 4> sharedStorages;
  CArray<CFilterEntry, 4> filters;
  CArray<CParamEntry, 8> params;

private:
  // Files one parameter, shared storage or filter found under prefix.
  void addMember(CObject* child, const CString& prefix);
};

} // namespace orv
