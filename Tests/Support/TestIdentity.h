#pragma once

#include "Core/CProductIdentity.h"

namespace orv::test {

// The identity the library's tests run under (Tests/Support/TestMain.cpp
// gives it at start-up): no product's names, so the stores of a test never
// meet a product's files. Tests/Products runs under the product's own.
inline constexpr const char* kTestMaker = "Orv Test Maker";
inline constexpr const char* kTestCategory = "Audio Plug-Ins";
inline constexpr const char* kTestProduct = "Orv Test Product";
inline constexpr const char* kTestBundleId = "org.example.vst3.OrvTestProduct";

inline CProductIdentity testIdentity() {
  CProductIdentity identity;
  identity.maker = kTestMaker;
  identity.category = kTestCategory;
  identity.product = kTestProduct;
  identity.bundleId = kTestBundleId;
  return identity;
}

} // namespace orv::test
