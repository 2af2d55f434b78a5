#include "Audio/CAudioProcessLinkDef.h"

#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

CAudioProcessLinkDef::~CAudioProcessLinkDef() = default;

bool CAudioProcessLinkDef::parseEnd(const CString& text, CString& name, int32_t& port) noexcept {
  const int32_t slash = text.find(CString("/"));
  if (slash < 0) {
    name = text;
    port = 0;
    return true;
  }
  name = text.mid(0, slash);
  bool ok = false;
  port = text.mid(slash + 1).toInt(-1, &ok);
  return ok && port >= 0;
}

void CAudioProcessLinkDef::parseBypassIds(const CString& text, CArray<int32_t, 4>& ids) {
  ids.clear();
  CStringArray tokens;
  text.split(tokens, ' ', true, true);
  for (int32_t i = 0; i < tokens.count(); ++i) {
    bool ok = false;
    const int32_t id = tokens[i]->toInt(-1, &ok);
    if (ok && id >= 0)
      ids.add(id);
  }
}

CError* CAudioProcessLinkDef::readEnd(const char* attr, CString& name, int32_t& port, const char* portMessage,
                                      const char* nameMessage) {
  const CString& text = getAttrString(attr);
  if (!parseEnd(text, name, port))
    return ORV_ERROR(nullptr, getFullName(), portMessage, text);
  if (name.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), nameMessage, text);
  return nullptr;
}

CError* CAudioProcessLinkDef::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  if (getAttrString("src").isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioProcessLinkDef_init_NoSrc No 'src' attribute defined.");
  if (getAttrString("dst").isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioProcessLinkDef_init_NoDst No 'dst' attribute defined.");
  if (CError* error =
          readEnd("src", srcName, srcPort,
                  "@orvstr_CAudioProcessLinkDef_init_SrcPortError Invalid port in the 'src' attribute value '%1' "
                  "specified.",
                  "@orvstr_CAudioProcessLinkDef_init_SrcNameError Invalid process in the 'src' attribute value '%1' "
                  "specified."))
    return error;
  if (CError* error =
          readEnd("dst", dstName, dstPort,
                  "@orvstr_CAudioProcessLinkDef_init_DstPortError Invalid port in the 'dst' attribute value '%1' "
                  "specified.",
                  "@orvstr_CAudioProcessLinkDef_init_DstNameError Invalid process in the 'dst' attribute value '%1' "
                  "specified."))
    return error;
  const CString& state = getAttrString("state-id");
  stateId = state.toInt(-1);
  if (stateId < -1)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioProcessLinkDef_init_StateError Invalid state identifier '%1' specified.", state);
  parseBypassIds(getAttrString("bypass-state-id"), bypassStateIds);
  return nullptr;
}

} // namespace orv
