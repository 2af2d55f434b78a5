// orvart: the sets it draws, what it refuses, and the same bytes from every
// run, with pixman's SIMD paths on or off.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "OrvtoolTestSupport.h"

namespace orv::test {
namespace {

class OrvartTest : public COrvtoolFixture {
protected:
  OrvartTest() : COrvtoolFixture("art") {}

  // Runs orvart with args (after env, a prefix of variable settings);
  // returns its exit status, its standard error in err.
  int orvart(const std::string& args, std::string& err, const std::string& env = "") const {
    const std::string command = env + " '" ORVART_PATH "' " + args + " 2>'" + path(".std-art-err") + "'";
    const int status = std::system(command.c_str());
    err = contentOf(path(".std-art-err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }

  std::vector<std::string> setNames() const {
    std::string err;
    EXPECT_EQ(orvart("--list >'" + path(".std-list") + "'", err), 0) << err;
    std::vector<std::string> names;
    const std::string list = contentOf(path(".std-list"));
    for (size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
      names.push_back(list.substr(start, end - start));
    return names;
  }
};

TEST_F(OrvartTest, TwoRunsGiveTheSamePackedSetsWithOrWithoutPixmanSimd) {
  const std::vector<std::string> names = setNames();
  ASSERT_GE(names.size(), 19u);
  std::string err;
  ASSERT_EQ(orvart("--all '" + path("a") + "'", err), 0) << err;
  ASSERT_EQ(orvart("--all '" + path("b") + "'", err, "PIXMAN_DISABLE='sse2 ssse3 mmx avx2'"), 0) << err;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    for (const char* run : {"a", "b"}) {
      const ToolRun packed = orvtool({"is", path(run) + "/" + name + "/", path(std::string(run) + "-" + name + ".is")});
      ASSERT_EQ(packed.status, 0) << packed.err;
    }
    const std::string a = contentOf(path("a-" + name + ".is"));
    EXPECT_GT(a.size(), 8u);
    EXPECT_EQ(a, contentOf(path("b-" + name + ".is")));
  }
}

TEST_F(OrvartTest, RefusesAnUnknownSetAndLeavesNoListOfAFailedSet) {
  std::string err;
  EXPECT_EQ(orvart("knob9 '" + path("out") + "'", err), 2);
  EXPECT_NE(err.find("unknown set 'knob9'"), std::string::npos) << err;
  struct stat info{};
  EXPECT_NE(stat(path("out").c_str(), &info), 0) << "nothing written";
  EXPECT_EQ(orvart("button", err), 2) << "OUTDIR missing";

  // A set whose first PNG cannot be written fails, and the list an earlier
  // run left is gone: orvtool is finds no half-drawn set.
  ASSERT_EQ(orvart("button '" + path("out") + "'", err), 0) << err;
  ASSERT_EQ(contentOf(path("out/button/set.txt")).empty(), false);
  ASSERT_EQ(std::system(("rm '" + path("out/button/0003-0.png") + "' && mkdir '" + path("out/button/0003-0.png") + "'").c_str()), 0);
  EXPECT_EQ(orvart("button '" + path("out") + "'", err), 1);
  EXPECT_NE(err.find("0003-0.png"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  EXPECT_NE(stat(path("out/button/set.txt").c_str(), &info), 0);
  EXPECT_EQ(orvart("--all '" + path("out") + "'", err), 1);
  EXPECT_NE(stat(path("out/button/set.txt").c_str(), &info), 0);
}

} // namespace
} // namespace orv::test
