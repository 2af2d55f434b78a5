// The module's static initialiser: loading TandemEcho.so starts the library
// with the product's identity, creator tables and embedded resources.

#include "Core/CApplication.h"
#include "Core/EmbeddedResourceRow.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

namespace orv {
namespace {

class CModuleStart {
public:
  CModuleStart() noexcept {
    CApplication::startModule(getProductIdentity(), getCreatorTables(), EmbeddedResourceTable);
  }
};

CModuleStart gModuleStart;

} // namespace
} // namespace orv
