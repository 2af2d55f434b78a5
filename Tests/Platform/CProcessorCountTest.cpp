#include "Platform/CProcessorCount.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace orv::plat {
namespace {

TEST(CProcessorCount, ReadOnceAndOverridable) {
  const int32_t measured = CProcessorCount::measured();
  EXPECT_EQ(measured, int32_t(::sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_EQ(CProcessorCount::online(), measured);

  struct {
    int32_t set;
    int32_t online;
  } cases[] = {{3, 3}, {1, 1}, {512, 512}, {0, measured}, {-4, measured}};
  for (const auto& c : cases) {
    CProcessorCount::setOverride(c.set);
    EXPECT_EQ(CProcessorCount::online(), c.online) << c.set;
    EXPECT_EQ(CProcessorCount::measured(), measured);
  }
  EXPECT_EQ(CProcessorCount::setOverride(6), 0);
  EXPECT_EQ(CProcessorCount::setOverride(0), 6);
}

} // namespace
} // namespace orv::plat
