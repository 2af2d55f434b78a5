#include "Core/CObject.h"

#include "Core/CError.h"

namespace orv {

CObject* CObject::findChild(const CString& name) const {
  const int32_t hash = name.find(CString("#"));
  const CString base = hash < 0 ? name : name.mid(0, hash);
  const auto* outer = mChildNames.find(base);
  if (outer == nullptr || outer->value.isEmpty())
    return nullptr;
  if (hash < 0)
    return outer->value.first()->value;
  if (hash == name.length() - 1)
    return outer->value.last()->value;
  bool ok = false;
  const int32_t index = name.mid(hash + 1).toInt(0, &ok);
  if (!ok)
    return nullptr;
  const auto* inner = outer->value.find(index);
  return inner ? inner->value : nullptr;
}

namespace {

bool startsWithShared(const CString& path) {
  static const char kShared[] = "shared::";
  if (path.length() < 8)
    return false;
  for (int32_t i = 0; i < 8; ++i)
    if (path[i] != uint32_t(uint8_t(kShared[i])))
      return false;
  return true;
}

} // namespace

CObject* CObject::findObject(const CString& path) const {
  const int32_t length = path.length();
  if (length == 0)
    return nullptr;
  CObject* current;
  int32_t pos = 0;
  if (path[0] == '.' || path[0] == '^') {
    current = const_cast<CObject*>(this);
  } else if (startsWithShared(path)) {
    current = sSharedRoot;
    pos = 8;
  } else {
    current = mRoot;
    pos = path[0] == '/' ? 1 : 0;
  }
  if (current == nullptr)
    return nullptr;
  int32_t segment = pos;
  for (int32_t i = pos; i <= length; ++i) {
    const uint32_t c = i < length ? path[i] : '.';
    if (c == '^') {
      current = current->mParent;
      segment = i + 1;
      if (i == length - 1)
        return current;
      if (current == nullptr)
        return nullptr;
    } else if (c == '.') {
      if (i > segment) {
        current = current->findChild(path.mid(segment, i - segment));
        if (current == nullptr)
          return nullptr;
      }
      segment = i + 1;
    }
  }
  return current;
}

CString CObject::resolveFullName(const CString& path) const {
  const int32_t length = path.length();
  if (length == 0)
    return CString();
  const CObject* current;
  int32_t pos = 0;
  if (path[0] == '.' || path[0] == '^') {
    current = this;
  } else if (startsWithShared(path)) {
    current = sSharedRoot;
    pos = 8;
  } else {
    current = mRoot;
  }
  if (current == nullptr)
    return CString();
  int32_t segment = pos;
  for (int32_t i = pos; i <= length; ++i) {
    const uint32_t c = i < length ? path[i] : '.';
    if (c == '/') {
      current = current->mRoot;
      if (current == nullptr)
        return CString();
      segment = i + 1;
    } else if (c == '^') {
      if (current->mParent == nullptr)
        return CString();
      current = current->mParent;
      segment = i + 1;
      if (i == length - 1)
        return current->getFullName();
    } else if (c == '.') {
      if (i > segment) {
        const CObject* child = current->findChild(path.mid(segment, i - segment));
        if (child == nullptr) {
          CString result(current->getFullName());
          if (!result.isEmpty())
            result.appendChar('.');
          result.appendRange(path, segment, length - segment);
          return result;
        }
        current = child;
      }
      segment = i + 1;
    }
  }
  return current->getFullName();
}

void CObject::getFullNameOf(const CString& path, CString& out) const {
  const CObject* object = findObject(path);
  out = object ? object->getFullName() : CString();
}

bool CObject::isUnder(const CString& name) const noexcept {
  if (name.isEmpty())
    return true;
  const CString& full = getFullName();
  const int32_t n = name.length();
  if (full.length() <= n || full[n] != '.')
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (full[i] != name[i])
      return false;
  return true;
}

bool CObject::isWithin(const CString& name) const noexcept {
  return name.isEmpty() || name == getFullName() || isUnder(name);
}

CError* CObject::makeLookupError(LookupError which, const CString& attrName, const CString& path) const {
  const CString& own = getFullName();
  switch (which) {
  case kAttrEmpty:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectByAttr_AttrEmpty Object name attribute '%1' cannot be empty at %2.",
                     attrName, own);
  case kAttrFindError:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectByAttr_FindError Name attribute '%1' refers to a non-existent "
                     "object '%2' ('%3') at %4.",
                     attrName, path, resolveFullName(path), own);
  case kAttrCastError:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectByAttr_CastError Name attribute '%1' refers to object '%2' ('%3') "
                     "of incompatible type at %4.",
                     attrName, path, resolveFullName(path), own);
  case kCheckedFindError:
    return ORV_ERROR(nullptr, own,
                     "@orvstr_CObject_findObjectChecked_FindError Unable to find object '%1' ('%2') at %3.", path,
                     resolveFullName(path), own);
  case kCheckedCastError:
    break;
  }
  return ORV_ERROR(nullptr, own,
                   "@orvstr_CObject_findObjectChecked_CastError Incompatible type of object '%1' ('%2') at %3.", path,
                   resolveFullName(path), own);
}

} // namespace orv
