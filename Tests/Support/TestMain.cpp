// The main of every test program: starts the library the way a program on
// it does, then runs the tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/CApplication.h"

int main(int argc, char** argv) {
  orv::CApplication::startLibrary();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
