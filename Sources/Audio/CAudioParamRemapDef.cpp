#include "Audio/CAudioParamRemapDef.h"

#include "Audio/CAudioParamCollector.h"
#include "Core/CError.h"
#include "Core/CMap.h"
#include "Core/CStringArray.h"

namespace orv {

CAudioParamRemapDef::~CAudioParamRemapDef() = default;

CError* CAudioParamRemapDef::initChilds() {
  if (CError* error = CObject::initChilds())
    return ORV_ERROR(error, getFullName());
  const CString& orig = getAttrString("orig");
  const CString& target = getAttrString("new");
  if (!orig.isEmpty() && !target.isEmpty())
    remaps.add(CRemap{orig, target});
  for (int32_t i = 0; i < getChildCount(); ++i) {
    const CObject* child = getChild(i);
    if (child->getTag() != "content")
      continue;
    const CString& text = child->getAttrString("value");
    if (text.isEmpty())
      continue;
    if (!parseRules(text))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRemapDef_init_InvalidRemap Invalid remapping string '%1' defined.", text);
  }
  if (remaps.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioParamRemapDef_init_NoRemapsDefined No remappings defined.");
  return nullptr;
}

bool CAudioParamRemapDef::parseRules(const CString& text) {
  const uint32_t separator = text.find(CString(";")) >= 0 ? ';' : ' ';
  CStringArray rules;
  text.split(rules, separator, true, true);
  for (int32_t r = 0; r < rules.count(); ++r) {
    // A piece of blanks and line ends between two rules is no rule.
    if (rules[r]->trim().isEmpty())
      continue;
    CStringArray parts;
    rules[r]->split(parts, '=', true, true);
    CString names[2];
    int32_t n = 0;
    for (int32_t p = 0; p < parts.count(); ++p) {
      CString name = parts[p]->trim();
      if (name.isEmpty())
        continue;
      if (n == 2)
        return false;
      names[n++] = name;
    }
    if (n != 2)
      return false;
    remaps.add(CRemap{names[0], names[1]});
  }
  return true;
}

CString CAudioParamRemapDef::resolveName(const CString& name, const CString& base) {
  if (name.charAt(0) == '/')
    return name.mid(1);
  CString path(base);
  int32_t i = 0;
  while (i < name.length() && name.charAt(i) == '^') {
    const int32_t dot = path.findLast(CString("."));
    path = dot >= 0 ? path.mid(0, dot) : CString();
    ++i;
  }
  const CString rest = name.mid(i);
  if (rest.isEmpty())
    return path;
  if (rest.charAt(0) == '.')
    return path + rest;
  return path + "." + rest;
}

CError* CAudioParamRemapDef::enterRemaps(CAudioParamCollector& collector, const CString& instancePath) const {
  // The pairs of this definition over the collector's remaps, as they will
  // stand once entered.
  CMap<CString, CString> added;
  const auto next = [&](const CString& name, CString& out) {
    if (const auto* node = added.find(name)) {
      out = node->value;
      return true;
    }
    const CString* found = collector.findRemap(name);
    if (found == nullptr)
      return false;
    out = *found;
    return true;
  };
  for (const CRemap& remap : remaps) {
    const CString from = resolveName(remap.orig, instancePath);
    const CString to = resolveName(remap.target, instancePath);
    // Following the new name must not come back to the first one; a chain
    // that gets longer than every remap together loops elsewhere and is
    // refused as well.
    const int32_t limit = collector.getRemapCount() + added.count() + 1;
    CString at(to);
    bool cycle = false;
    for (int32_t step = 0; step <= limit; ++step) {
      if (at == from) {
        cycle = true;
        break;
      }
      CString following;
      if (!next(at, following))
        break;
      at = following;
      if (step == limit)
        cycle = true;
    }
    if (cycle)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRemapDef_enterRemaps_Cycle Remapping '%1' to '%2' leads back to '%1'.", from,
                       to);
    added[from] = to;
  }
  for (const CRemap& remap : remaps)
    collector.addRemap(resolveName(remap.orig, instancePath), resolveName(remap.target, instancePath));
  return nullptr;
}

} // namespace orv
