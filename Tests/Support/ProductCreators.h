#pragma once

#include <gtest/gtest.h>

#include "Core/CError.h"
#include "Core/CObject.h"
#include "TandemEcho/CreatorTables.h"

namespace orv::test {

// Registers the product's eight creator tables into the (cleared) registry.
inline ::testing::AssertionResult registerProductCreators() {
  const CreatorTable* const* tables = getCreatorTables();
  for (int32_t i = 0; i < kCreatorTableCount; ++i)
    if (CError* err = CObject::registerCreators(tables[i])) {
      CError::release(err);
      return ::testing::AssertionFailure() << "creator table " << i;
    }
  return ::testing::AssertionSuccess();
}

} // namespace orv::test
