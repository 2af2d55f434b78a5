#pragma once

// The product's application for tests, fuzz targets and benchmarks: its
// creator and resource tables, the application with its shared root, and
// the teardown that leaves the process as it was before the start.

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioParamDef.h"
#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/CString.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"

namespace orv::test {

// Null when the application started; otherwise its error (the caller's).
[[nodiscard]] inline CError* startProductApplication() {
  CApplication::setModuleTables(getCreatorTables(), EmbeddedResourceTable);
  return createApplication();
}

// The application, its shared root, the resources and the creators go.
inline void stopProductApplication() {
  finalizeApplication();
  if (CObject* shared = CObject::getSharedRoot()) {
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CResourceRegistry::clear();
  CCreatorRegistry::instance().clear();
}

// Every parameter the product defines, by its instance name
// ("plugin.modMain…"), in the order of the shared tree.
inline std::vector<std::string> productParamNames() {
  std::vector<std::string> names;
  auto walk = [&names](auto& self, const CObject* object) -> void {
    for (int32_t i = 0; object != nullptr && i < object->getChildCount(); ++i) {
      const CObject* child = object->getChild(i);
      if (dynamic_cast<const CAudioParamDef*>(child) != nullptr) {
        const std::string full = str(child->getFullName());
        names.push_back("plugin" + full.substr(full.find('.')));
      }
      self(self, child);
    }
  };
  walk(walk, CObject::getSharedRoot()->findObject(CString("shared::audio.modMain")));
  return names;
}

} // namespace orv::test
