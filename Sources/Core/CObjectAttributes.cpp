#include "Core/CObject.h"

#include "Core/CError.h"

namespace orv {

const CString& CObject::getFullName() const noexcept {
  CAttrValue* value = mAttributes.findValue(kFullNameAttribute);
  if (value == nullptr)
    return emptyString;
  const CString* text = value->textForm();
  return text ? *text : emptyString;
}

CString CObject::getShortName() const {
  const CString& full = getFullName();
  const int32_t dot = full.findLast(CString("."));
  return dot < 0 ? full : full.mid(dot + 1);
}

CError* CObject::setAttr(CObject* source, const CString& name, const CAttrValue& value) {
  (void)source;
  if (CError* error = setAttrValue(name, value, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrValue(const CString& name, const CAttrValue& value, bool immediate) {
  if (CError* error = storeAttrValue(name, value, immediate, false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrString(const CString& name, const CString& text, bool immediate) {
  if (CError* error = storeAttrString(name, text, immediate, false))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrValueFromDataSet(const CString& name, const CAttrValue& value, bool immediate) {
  if (CError* error = storeAttrValue(name, value, immediate, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrStringFromDataSet(const CString& name, const CString& text, bool immediate) {
  if (CError* error = storeAttrString(name, text, immediate, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::storeAttrValue(const CString& name, const CAttrValue& value, bool immediate, bool expand) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  if (expand && value.kind() == CAttrValue::kText) {
    CAttrValue copy(value);
    CString text;
    copy.getText(text);
    if (expandReferences(name, text)) {
      CAttrValue& entry = mAttributes.entry(name);
      entry.setFromString(text);
      return finishSet(name, entry, immediate);
    }
  }
  CAttrValue& entry = mAttributes.entry(name);
  entry = value;
  return finishSet(name, entry, immediate);
}

CError* CObject::storeAttrString(const CString& name, const CString& text, bool immediate, bool expand) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  if (expand) {
    CString expanded(text);
    if (expandReferences(name, expanded)) {
      CAttrValue& entry = mAttributes.entry(name);
      entry.setFromString(expanded);
      return finishSet(name, entry, immediate);
    }
  }
  CAttrValue& entry = mAttributes.entry(name);
  entry.setFromString(text);
  return finishSet(name, entry, immediate);
}

CError* CObject::finishSet(const CString& name, CAttrValue& entry, bool immediate) {
  if (CError* error = callAttrHandler(name, entry, immediate))
    return error;
  return notifySchemeDependents(name, entry);
}

CError* CObject::callAttrHandler(const CString& name, CAttrValue& value, bool immediate) {
  if (!value.isHandlerResolved())
    value.resolveHandler(mAttrHandlers ? mAttrHandlers->lookup(name) : nullptr);
  if (value.handler == nullptr)
    return nullptr;
  if (!immediate) {
    if (!value.isQueued()) {
      value.nextPending = pendingAttrHandlers;
      pendingAttrHandlers = &value;
      value.setQueued(true);
    }
    return nullptr;
  }
  if (CError* error = value.handler(this, value))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CObject::runPendingAttrHandlers() {
  if (mReadOnly)
    return nullptr;
  CAttrValue* v = pendingAttrHandlers;
  pendingAttrHandlers = nullptr;
  while (v != nullptr) {
    CAttrValue* next = v->nextPending;
    v->nextPending = nullptr;
    v->setQueued(false);
    if (CError* error = v->handler(this, *v)) {
      // The handlers not run are dropped from the list; a later set queues
      // them again.
      for (CAttrValue* rest = next; rest != nullptr;) {
        CAttrValue* after = rest->nextPending;
        rest->nextPending = nullptr;
        rest->setQueued(false);
        rest = after;
      }
      return ORV_ERROR(error);
    }
    v = next;
  }
  return nullptr;
}

CError* CObject::notifySchemeDependents(const CString& name, const CAttrValue& value) {
  for (auto* n = schemeDependents.first(); n != nullptr; n = schemeDependents.next(n)) {
    CError* error = nullptr;
    if (n->value.isEmpty()) {
      error = n->key->setAttr(this, name, value);
    } else if (auto* mapped = n->value.find(name)) {
      error = n->key->setAttr(this, mapped->value, value);
    }
    if (error != nullptr)
      return ORV_ERROR(error, getFullName());
  }
  return nullptr;
}

CError* CObject::applyAttributes(const CAttrMap& attributes, bool runPending) {
  if (mReadOnly)
    return nullptr;
  for (auto* n = attributes.first(); n != nullptr; n = attributes.next(n)) {
    if (CError* error = setAttrValue(n->key, n->value, false))
      return ORV_ERROR(error, getFullName());
  }
  if (runPending) {
    if (CError* error = runPendingAttrHandlers())
      return ORV_ERROR(error, getFullName());
  }
  return nullptr;
}

// ---------------------------------------------------------------- typed attributes

bool CObject::getAttrBool(const char* name) const noexcept {
  bool out = false;
  if (CAttrValue* value = mAttributes.findValue(name))
    value->getBool(out);
  return out;
}

int32_t CObject::getAttrInt(const char* name) const noexcept {
  int32_t out = 0;
  if (CAttrValue* value = mAttributes.findValue(name))
    value->getInt(out);
  return out;
}

double CObject::getAttrDouble(const char* name) const noexcept {
  double out = 0.0;
  if (CAttrValue* value = mAttributes.findValue(name))
    value->getReal(out);
  return out;
}

const CString& CObject::getAttrString(const char* name) const noexcept {
  CAttrValue* value = mAttributes.findValue(name);
  const CString* text = value ? value->textForm() : nullptr;
  return text ? *text : emptyString;
}

const CString& CObject::getAttrString(const CString& name) const noexcept {
  CAttrValue* value = mAttributes.findValue(name);
  const CString* text = value ? value->textForm() : nullptr;
  return text ? *text : emptyString;
}

template <class Store>
CError* CObject::setTyped(const CString& name, bool immediate, Store store) {
  if (mReadOnly || name.isEmpty())
    return nullptr;
  CAttrValue& entry = mAttributes.entry(name);
  store(entry);
  return finishSet(name, entry, immediate);
}

CError* CObject::setAttrInt(const CString& name, int32_t value, bool immediate) {
  if (CError* error = setTyped(name, immediate, [value](CAttrValue& v) { v.setInt(value); }))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrDouble(const CString& name, double value, bool immediate) {
  if (CError* error = setTyped(name, immediate, [value](CAttrValue& v) { v.setReal(value); }))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::setAttrPtr(const CString& name, void* value, bool immediate) {
  if (CError* error = setTyped(name, immediate, [value](CAttrValue& v) { v.setPointer(value); }))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
