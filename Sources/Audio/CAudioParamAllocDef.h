#pragma once

#include <cstdint>

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CAudioParam;
class CAudioParamCollector;
class CAudioParamStorage;
class CError;
struct CAudioParamSubscriber;

// Tag "audio:param-alloc": gives the parameter slot "index" of a module the
// parameter "param-name" (relative to the process instance) and says how the
// module follows it: every group or only its process's, every element or
// only its own, and whether a change replaces the module instances with a
// fade.
class CAudioParamAllocDef : public CObject {
public:
  // One bound slot of a module.
  struct CSlot {
    int32_t index = 0;
    bool isSmoothUpdate = false;
    bool useAllGroups = false;
    // What the module reads: the followed parameter's audio copy, or fixed
    // default values.
    const CAudioParamStorage* values = nullptr;
    // The groups changed since the module last looked.
    uint32_t mask = 0;
    // The followed parameter and its subscription; null for fixed values.
    CAudioParam* param = nullptr;
    CAudioParamSubscriber* subscriber = nullptr;
  };

  CAudioParamAllocDef() noexcept = default;
  ~CAudioParamAllocDef() override;

  static CObject* create() { return new CAudioParamAllocDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // "param-name" must not be empty, "index" not negative.
  [[nodiscard]] CError* init() override;

  // Binds a slot of the process instance at processPath, made from the
  // process definition processDef. When the collector remaps the parameter's
  // full name, or processDef's child of that name is a global parameter
  // definition, the slot follows the parameter (created on demand) for the
  // process's group and element, or all of them; otherwise it reads that
  // definition's default values, or an empty storage, and never changes.
  // With lookupOnly (the audio thread) a parameter that does not exist is
  // not created: the slot then reads fixed values.
  void bindSlot(CSlot& slot, CAudioParamCollector& collector, const CString& processPath, const CObject* processDef,
                int32_t group, int32_t element, uint8_t* dirty, bool lookupOnly = false) const;
  // The one empty storage that unbound slots read.
  static const CAudioParamStorage& emptyStorage() noexcept;
  // Ends the slot's subscription, if any.
  static void unbindSlot(CSlot& slot) noexcept;

  CString paramName;
  int32_t index = 0;
  bool useAllGroups = false;
  bool useAllElements = false;
  bool isSmoothUpdate = false;
};

} // namespace orv
