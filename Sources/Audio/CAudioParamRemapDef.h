#pragma once

#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CAudioParamCollector;
class CError;

// Tag "audio:param-remap": parameter name redirections of a process. Each
// pair sends a request for the first name to the parameter of the second,
// both relative to the process instance. Pairs come from "orig" and "new"
// and from the "value" rules of "content" children: "a=b c=d", or with
// blanks around "=", rules ended by ";".
class CAudioParamRemapDef : public CObject {
public:
  struct CRemap {
    CString orig;
    CString target;
  };

  CAudioParamRemapDef() noexcept = default;
  ~CAudioParamRemapDef() override;

  static CObject* create() { return new CAudioParamRemapDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads the pairs; a rule that is not two names joined by "=" fails, as
  // does a definition without any pair.
  [[nodiscard]] CError* initChilds() override;

  // The full name a relative name denotes from base: "/a.b" is a.b; each
  // leading "^" drops the last segment of base (to empty without a "."); the
  // rest follows after "." (as it is when it begins with "."), so ("a.b",
  // "^^x") is ".x". Also CAudioProcessDefBaseInit::resolveName.
  static CString resolveName(const CString& name, const CString& base);

  // Enters every pair, both names resolved against the instance path, into
  // the collector's remaps. A pair that would make the remaps lead back to
  // its own first name is refused, and then none of the pairs is entered.
  [[nodiscard]] CError* enterRemaps(CAudioParamCollector& collector, const CString& instancePath) const;

  const CArray<CRemap, 4>& getRemaps() const noexcept { return remaps; }

  // In reading order.
  CArray<CRemap, 4> remaps;

private:
  // Adds the pairs of one rule text; false when a rule is malformed.
  bool parseRules(const CString& text);
};

} // namespace orv
