#pragma once

// Making a child the way a data set makes it:
//
//   CObject* child = nullptr;
//   CError* error = test::makeChild(parent, "audio:cvt-gain", "gain", {{"unit", "dB"}}, child);
//
// adds the child by tag, sets the attributes as a data set does (their
// handlers queued) and runs init, postInit and initChilds. The result is
// the error of the first step that fails; child is set once it is added,
// also when a later step fails.

#include <string>
#include <utility>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv::test {

inline CString childText(const char* text) { return CString(text); }
inline CString childText(const std::string& text) { return CString(text.c_str()); }

// The second half, for a child added by other means: the attributes, then
// init, postInit and initChilds. Attrs: a range of (name, text) pairs of
// const char* or std::string.
template <class Attrs>
CError* initChild(CObject* child, const Attrs& attrs) {
  for (const auto& [attr, text] : attrs)
    if (CError* error = child->setAttrStringFromDataSet(childText(attr), childText(text), false))
      return error;
  if (CError* error = child->init())
    return error;
  if (CError* error = child->postInit())
    return error;
  return child->initChilds();
}

template <class Tag, class Name, class Attrs>
CError* makeChild(CObject* parent, const Tag& tag, const Name& name, const Attrs& attrs, CObject*& out) {
  out = nullptr;
  if (CError* error = parent->addChild(out, childText(tag), childText(name), false))
    return error;
  return initChild(out, attrs);
}

// The child made by createChild, with its attributes in one map (the way
// the interface tests make editors and their connectors).
template <class Attrs>
CError* createChild(CObject* parent, const char* tag, const char* name, const Attrs& attrs, CObject*& out) {
  CAttrMap map;
  for (const auto& [attr, text] : attrs)
    map.setFromString(childText(attr), childText(text));
  out = nullptr;
  return parent->createChild(out, CString(tag), CString(name), false, nullptr, &map);
}

} // namespace orv::test
