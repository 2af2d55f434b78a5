// The main of the library's test programs: starts the library under the
// test identity, the way a program on it does, then runs the tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/CApplication.h"
#include "Support/TestIdentity.h"

int main(int argc, char** argv) {
  orv::CApplication::startLibrary(orv::test::testIdentity());
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
