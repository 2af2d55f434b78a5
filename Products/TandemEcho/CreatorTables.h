#pragma once

#include <cstdint>

#include "Core/CreatorTable.h"

namespace orv {

constexpr int32_t kCreatorTableCount = 8;
constexpr int32_t kCreatorTagCount = 121;

// The product's creator tables in registration order, followed by null. Each
// table's rows are in ascending byte order of their tags. A tag whose class
// is in the library (Sources/) also gets its row in the library tests' table,
// Tests/Support/TestCreators.h.
const CreatorTable* const* getCreatorTables();

} // namespace orv
