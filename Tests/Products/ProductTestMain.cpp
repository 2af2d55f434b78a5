// The main of the product's test programs: starts the library under the
// product's identity, as the module does, then runs the tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/CApplication.h"
#include "TandemEcho/ProductIdentity.h"

int main(int argc, char** argv) {
  orv::CApplication::startLibrary(orv::getProductIdentity());
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
