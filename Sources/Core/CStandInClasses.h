#pragma once

#include "Core/CClassInfo.h"
#include "Core/CObject.h"

namespace orv {

// Classes named by the creator tables whose real implementation does not
// exist yet. Each is a plain object of its own type with the base
// registration. Building a class: delete its line here and include its own
// header where the tables are defined.
#define ORV_STAND_IN_CLASSES(X) \
  X(CHistory) \
  X(CInstancePresetSelector) \
  X(CDynListPresets) \
  X(CQuickPresetSelector) \

#define ORV_DECLARE_STAND_IN(Name)                                              \
  class Name : public CObject {                                                 \
  public:                                                                       \
    static CObject* create() { return new Name(); }                             \
    static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); } \
  };

ORV_STAND_IN_CLASSES(ORV_DECLARE_STAND_IN)

#undef ORV_DECLARE_STAND_IN

} // namespace orv
