// The module's static initialiser: loading TandemEcho.so starts the library
// with the product's creator tables and embedded resources.

#include "Core/CApplication.h"
#include "Core/EmbeddedResourceRow.h"
#include "TandemEcho/CreatorTables.h"

namespace orv {
namespace {

class CModuleStart {
public:
  CModuleStart() noexcept { CApplication::startModule(getCreatorTables(), EmbeddedResourceTable); }
};

CModuleStart gModuleStart;

} // namespace
} // namespace orv
