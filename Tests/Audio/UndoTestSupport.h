#pragma once

// Helpers shared by the undo tests: storages built from plain vectors and
// the states of undo entries read back as vectors.

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioParamUndoEntry.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CString.h"

namespace orv::test {

using Groups = std::vector<std::vector<double>>;
using Texts = std::vector<std::vector<std::string>>;

inline CAudioParamFormat floatFormat(int32_t elementSize = 1) {
  return {elementSize, CAudioParamFormat::kFloat, false, false};
}
inline CAudioParamFormat stringFormat() { return {1, CAudioParamFormat::kString, false, false}; }

inline void fillFloat(CAudioParamStorage& s, const Groups& groups, int32_t elementSize = 1) {
  s.setFormat(floatFormat(elementSize));
  setGroups(s, groups);
}

// Each text becomes an item of the storage's own table.
inline void fillStrings(CAudioParamStorage& s, const Texts& texts) {
  s.setFormat(stringFormat());
  Groups ids;
  for (const auto& group : texts) {
    ids.emplace_back();
    for (const std::string& t : group)
      ids.back().push_back(double(s.items.addString(CString(t.c_str()))));
  }
  setGroups(s, ids);
}

inline std::vector<double> stateOf(const CArray<double, 8>& state) {
  return std::vector<double>(state.begin(), state.end());
}

// The texts that a state's ids name in the entry's own table.
inline std::vector<std::string> textsOf(const CAudioParamUndoEntry& e, bool after) {
  std::vector<std::string> out;
  for (double id : after ? e.after : e.before)
    out.push_back(narrow(e.items.getString(CAudioParamStorage::toItemId(id))));
  return out;
}

// The entry of a record's parameter and group, or null.
inline const CAudioParamUndoEntry* entryOf(const CAudioParamUndoData& r, const char* name, int32_t group) {
  const CAudioParamUndoParam* part = r.findParam(CString(name));
  return part ? part->findEntry(group) : nullptr;
}

// One captured write of a float storage: before, the new groups, after.
inline void captureWrite(CAudioParamUndoData& r, const char* name, int32_t group, CAudioParamStorage& s,
                         const Groups& next, int32_t elementSize = 1) {
  r.captureBefore(CString(name), group, s, false);
  fillFloat(s, next, elementSize);
  r.captureAfter(CString(name), group, s, false);
}

} // namespace orv::test
