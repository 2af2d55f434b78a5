#pragma once

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CAppData;
class CAudioParamCollector;
class CError;

// Tag "audio:param-shared-storage": mirrors one parameter of every process
// instance into an entry of an application-data store, so that its value
// lives per user and is shared by every instance that mirrors it.
class CAudioParamSharedStorage : public CObject {
public:
  CAudioParamSharedStorage() noexcept = default;
  ~CAudioParamSharedStorage() override;

  static CObject* create() { return new CAudioParamSharedStorage(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads "param", "data-name" and "storage-type" ("local", "group" or
  // "global"); none may be empty.
  [[nodiscard]] CError* init() override;

  // Asks the collector to mirror the parameter of that full name (the
  // instance path followed by the relative name) into the entry.
  void addTo(CAudioParamCollector& collector, const CString& fullName) const;

  // Relative to the process instance, or to the grouping object.
  CString paramName;
  CString dataName;
  // Not owned; the stores live until unload.
  CAppData* store = nullptr;
};

} // namespace orv
