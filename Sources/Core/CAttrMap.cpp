#include "Core/CAttrMap.h"

namespace orv {

CAttrValue* CAttrMap::findValue(const CString& name) const noexcept {
  CNode* n = find(name);
  return n ? &n->value : nullptr;
}

CAttrValue* CAttrMap::findValue(const char* name) const noexcept {
  CNode* n = find(name);
  return n ? &n->value : nullptr;
}

void CAttrMap::setFromString(const CString& name, const CString& text) {
  entry(name).setFromString(text);
}

bool CAttrMap::getText(const char* name, CString& out) const noexcept {
  CAttrValue* v = findValue(name);
  return v != nullptr && v->getText(out);
}

} // namespace orv
