#pragma once

// Object trees for the fuzz targets that run objects as data sets make them:
// tags registered by hand, children made with attributes and their
// lifecycle.

#include <initializer_list>
#include <utility>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "FuzzSupport.h"

namespace orv::fuzz {

inline void registerTag(const char* tag, CObject::CreateFunction create, void (*events)(CClassInfo*)) {
  CClassInfo* info = CObject::newClassInfo();
  events(info);
  // A tag registered twice keeps its first creator; nothing else can fail.
  CError::release(CObject::registerCreator(CString(tag), create, info));
}

inline CObject* make(CObject* parent, const char* tag, const char* name,
                     std::initializer_list<std::pair<const char*, const char*>> attrs) {
  CAttrMap map;
  for (const auto& [k, v] : attrs)
    map.setFromString(CString(k), CString(v));
  CObject* child = nullptr;
  check(parent->createChild(child, CString(tag), CString(name), false, nullptr, &map) == nullptr, "set-up failed");
  return child;
}

} // namespace orv::fuzz
