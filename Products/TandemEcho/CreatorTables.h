#pragma once

#include <cstdint>

#include "Core/CreatorTable.h"

namespace orv {

constexpr int32_t kCreatorTableCount = 8;
constexpr int32_t kCreatorTagCount = 121;

// The product's creator tables in registration order, followed by null. Each
// table's rows are in ascending byte order of their tags.
const CreatorTable* const* getCreatorTables();

} // namespace orv
