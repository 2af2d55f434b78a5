#include "Core/CObject.h"

#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

bool CObject::expandReferences(const CString& attrName, CString& text) {
  static const CString kOpen("{");
  static const CString kClose("}");
  const CString given(text);
  bool replaced = false;
  for (int32_t round = 0;; ++round) {
    const int32_t open = text.findLast(kOpen);
    if (open < 0 || open == text.length() - 1)
      return replaced;
    const int32_t close = text.find(kClose, open + 1);
    if (close < 0)
      return replaced;
    if (round == kMaxExpansionRounds || text.length() > kMaxExpandedLength) {
      // A value that feeds itself; keep the text as it was given.
      logAndRelease(ORV_ERROR(nullptr, getFullName(),
                              "@orvstr_CObject_expandReferences_TooManyRounds Expansion of attribute '%1' "
                              "stopped after %2 rounds.",
                              attrName, CString::fromInt(round)));
      text = given;
      return false;
    }
    const CString inside = text.mid(open + 1, close - open - 1);
    const int32_t question = inside.find(CString("?"));
    const CString namePart = question < 0 ? inside : inside.mid(0, question);
    const CString defaultText = question < 0 ? CString() : inside.mid(question + 1);
    CString value;
    if (!namePart.isEmpty() && namePart[0] == '@')
      value = lookupAttrRef(namePart.mid(1), attrName, defaultText, true);
    else if (!namePart.isEmpty() && namePart[0] == '*')
      value = lookupSchemeRef(attrName, namePart.mid(1));
    else
      value = lookupAttrRef(namePart, attrName, defaultText, false);
    text.replaceRange(open, close - open + 1, value);
    replaced = true;
  }
}

CString CObject::lookupAttrRef(const CString& refName, const CString& attrName, const CString& defaultText,
                               bool ownOnly) {
  const CString& wanted = refName.isEmpty() ? attrName : refName;
  CObject* object = this;
  CString name;
  if (!wanted.isEmpty() && wanted[0] == '/') {
    const int32_t blank = wanted.find(CString(" "));
    const CString path = blank < 0 ? wanted.mid(1) : wanted.mid(1, blank - 1);
    name = blank < 0 ? attrName : wanted.mid(blank + 1);
    object = findObject(path);
    if (object == nullptr)
      return defaultText;
  } else {
    name = wanted;
  }
  for (CObject* o = object; o != nullptr; o = ownOnly ? nullptr : o->mParent) {
    if (CAttrValue* value = o->mAttributes.findValue(name)) {
      const CString* text = value->textForm();
      return text ? *text : CString();
    }
  }
  return defaultText;
}

CObject* CObject::findSchemeObject(const CString& name) const {
  if (!name.isEmpty() && name[0] == '/')
    return findObject(name.mid(1));
  for (const CObject* o = this; o != nullptr; o = o->mParent) {
    if (CObject* child = o->findChild(name))
      return child;
  }
  return nullptr;
}

CString CObject::lookupSchemeRef(const CString& attrName, const CString& refText) {
  CStringArray parts;
  refText.split(parts, ' ', true, true);
  if (parts.count() < 2)
    return CString();
  CObject* scheme = findSchemeObject(*parts[0]);
  if (scheme == nullptr || scheme == this || scheme->mReadOnly)
    return CString();
  const CString& schemeAttr = *parts[1];
  scheme->schemeDependents[this][schemeAttr] = attrName;
  schemes[scheme] = 0;
  if (schemeAttr == "scheme")
    return CString();
  CAttrValue* value = scheme->mAttributes.findValue(schemeAttr);
  const CString* text = value ? value->textForm() : nullptr;
  return text ? *text : CString();
}

CError* CObject::processSchemeAttribute(const CString& text, bool immediate) {
  CStringArray parts;
  text.split(parts, ' ', true, true);
  if (parts.count() == 0)
    return nullptr;
  const CString& first = *parts[0];
  CObject* scheme = findSchemeObject(first);
  if (scheme == nullptr)
    return nullptr;
  if (scheme->mReadOnly) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_processSchemeAttribute_ReadOnlyScheme Attaching to read-only scheme '%1' is "
                     "an error.",
                     first);
  }
  if (scheme == this) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CObject_processSchemeAttribute_CircularSchemeRef Circular scheme '%1' reference.",
                     first);
  }
  CMap<CString, CString>& names = scheme->schemeDependents[this];
  if (parts.count() == 1) {
    // A copy: a handler may add attributes to the scheme while we walk.
    const CAttrMap attributes(scheme->mAttributes);
    for (auto* n = attributes.first(); n != nullptr; n = attributes.next(n)) {
      if (CError* error = setAttrValue(n->key, n->value, immediate))
        return ORV_ERROR(error, getFullName());
    }
  } else {
    for (int32_t i = 1; i < parts.count(); ++i) {
      const CString& part = *parts[i];
      const int32_t eq = part.find(CString("="));
      const CString attr = eq < 0 ? part : part.mid(0, eq);
      const CString own = eq < 0 ? part : part.mid(eq + 1);
      names[attr] = own;
      if (attr == "scheme")
        continue;
      CAttrValue* value = scheme->mAttributes.findValue(attr);
      if (value == nullptr)
        continue;
      const CAttrValue copy(*value);
      if (CError* error = setAttrValue(own, copy, immediate))
        return ORV_ERROR(error, getFullName());
    }
  }
  schemes[scheme] = 0;
  return nullptr;
}

} // namespace orv
