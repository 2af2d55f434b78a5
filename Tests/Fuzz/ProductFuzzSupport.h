#pragma once

// One product instance for the fuzz targets that drive it as a host does:
// the product's application started under its identity, the per-user stores
// in a scratch folder, and an instance built the way Tests/Products builds
// them (Tests/Products/PluginTestSupport.h). Made at the first input and
// torn down at exit.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "FuzzSupport.h"
#include "Products/PluginTestSupport.h"
#include "Products/ProductApplication.h"
#include "Support/CScratchStores.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

namespace orv::fuzz {

class CProductInstance {
public:
  static CProductInstance& get() { return lasting<CProductInstance>(); }

  CProductInstance() {
    CApplication::startLibrary(getProductIdentity());
    stores.emplace("fuzz-product");
    check(test::startProductApplication() == nullptr, "the product's application did not start");
    plugin = std::make_unique<test::CPluginInstance>();
    check(plugin->build().empty(), "the instance did not build");
    paramNames = test::productParamNames();
  }
  ~CProductInstance() {
    plugin.reset();
    test::stopProductApplication();
    stores.reset();
  }

  test::CPluginInstance& instance() { return *plugin; }
  // Every parameter the product defines, by its instance name.
  const std::vector<std::string>& params() const { return paramNames; }

private:
  std::optional<test::CScratchStores> stores;
  std::unique_ptr<test::CPluginInstance> plugin;
  std::vector<std::string> paramNames;
};

} // namespace orv::fuzz
