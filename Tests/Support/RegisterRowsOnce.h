#pragma once

// Registers the rows of a creator table (ended by a row without create)
// whose tags the registry does not hold yet, so that a test may ask for
// them in every set-up:
//
//   ASSERT_TRUE(test::registerRowsOnce(rows));

#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CreatorTable.h"

namespace orv::test {

// False when a row fails to register.
inline bool registerRowsOnce(const CreatorTable* rows) {
  bool done = true;
  for (const CreatorTable* row = rows; row->create != nullptr; ++row) {
    if (CCreatorRegistry::instance().lookup(CString(row->tag)) != nullptr)
      continue;
    const CreatorTable one[] = {*row, {nullptr, nullptr, nullptr}};
    CError* error = CObject::registerCreators(one);
    done = done && error == nullptr;
    CError::release(error);
  }
  return done;
}

} // namespace orv::test
