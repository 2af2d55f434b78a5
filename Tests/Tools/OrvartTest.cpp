// orvart: the sets it draws, what it refuses, the same bytes from every
// run, with pixman's SIMD paths on or off, and masters whose scale-1 copies
// match a drawing made at scale 1.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/CByteArray.h"
#include "Other/CImageSet.h"
#include "Other/ImageResample.h"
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

  // Draws a set at scale into a folder of its own and packs it whole.
  void drawAndPack(const std::string& name, const char* scale, CImageSet& out) const {
    const std::string dir = path(std::string("at") + scale);
    std::string err;
    ASSERT_EQ(orvart(std::string("--scale ") + scale + " " + name + " '" + dir + "'", err), 0) << err;
    const std::string packed = dir + "/" + name + ".is";
    const ToolRun run = orvtool({"is", dir + "/" + name + "/", packed, "--no-trim"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = contentOf(packed);
    CByteArray data;
    data.assign(bytes.data(), int32_t(bytes.size()));
    ASSERT_EQ(out.loadMemory(data), nullptr);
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

// How far a scale-1 copy of a master lies from a drawing made at scale 1,
// on premultiplied grey and alpha (what the blit weighs): the largest
// difference inside the shapes (pixels both drawings cover wholly), the
// largest anywhere, and the mean over every value.
struct CDistance {
  int inside = 0, anywhere = 0;
  double mean = 0;
};

CDistance distance(const uint8_t* a, const uint8_t* b, size_t pixels) {
  CDistance d;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = a + i * 2;
    const uint8_t* q = b + i * 2;
    const int grey = std::abs((p[0] * p[1] + 127) / 255 - (q[0] * q[1] + 127) / 255);
    const int alpha = std::abs(p[1] - q[1]);
    if (p[1] == 255 && q[1] == 255)
      d.inside = std::max({d.inside, grey, alpha});
    d.anywhere = std::max({d.anywhere, grey, alpha});
    d.mean += grey + alpha;
  }
  d.mean /= double(pixels * 2);
  return d;
}

TEST_F(OrvartTest, MastersScaledToScale1MatchADrawingAtScale1) {
  CImageSet master, single;
  drawAndPack("knob4", "2", master);
  drawAndPack("knob4", "1", single);
  ASSERT_EQ(master.imageCount(), single.imageCount());
  int32_t first = 0, last = -1;
  ASSERT_TRUE(master.names.lookup(CString("BG"), first, last));
  const CImageLayerData& m = master.image(first)->layer(0)->data;
  const CImageLayerData& s = single.image(first)->layer(0)->data;
  ASSERT_EQ(m.format, 2);
  ASSERT_EQ(m.width, 148);
  ASSERT_EQ(m.height, 148);
  ASSERT_EQ(s.scale, 1.0);
  ASSERT_EQ(s.width, 74);
  ASSERT_EQ(s.height, 74);
  // The master through the library's 2 : 1 box filter, as getScaled makes
  // the copy the editor draws at scale 1.
  std::vector<uint8_t> scaled(size_t(74) * 74 * 2);
  resampleLayerPixels(m.pixels.data(), m.width, m.height, 2, 0, 0, 0.5, scaled.data(), 74, 74);
  const CDistance d = distance(scaled.data(), s.pixels.data(), size_t(74) * 74);
  std::printf("knob4 BG at scale 1, the master's copy against a drawing at scale 1: mean %.3f levels, "
              "inside the shapes at most %d, on anti-aliased edges at most %d\n",
              d.mean, d.inside, d.anywhere);
  // The shading, the body and the track come through within 2 levels.
  EXPECT_LE(d.inside, 2);
  EXPECT_LT(d.mean, 0.5);
  // cairo's coverage of an anti-aliased curve at scale 1 is not the mean of
  // its coverage at scale 2: the track's edges differ by up to 23 levels.
  EXPECT_LE(d.anywhere, 32);
  // The measure sees misplaced art: the master half a unit to the left is
  // far out.
  resampleLayerPixels(m.pixels.data(), m.width, m.height, 2, 1, 0, 0.5, scaled.data(), 74, 74);
  const CDistance shifted = distance(scaled.data(), s.pixels.data(), size_t(74) * 74);
  EXPECT_GT(shifted.anywhere, 64);
  EXPECT_GT(shifted.mean, 4 * d.mean);
}

TEST_F(OrvartTest, RefusesAnUnknownSetAndLeavesNoListOfAFailedSet) {
  std::string err;
  EXPECT_EQ(orvart("knob9 '" + path("out") + "'", err), 2);
  EXPECT_NE(err.find("unknown set 'knob9'"), std::string::npos) << err;
  struct stat info{};
  EXPECT_NE(stat(path("out").c_str(), &info), 0) << "nothing written";
  EXPECT_EQ(orvart("button", err), 2) << "OUTDIR missing";
  for (const char* scale : {"3", "1.5", "0"}) {
    EXPECT_EQ(orvart(std::string("--scale ") + scale + " button '" + path("out") + "'", err), 2) << scale;
    EXPECT_NE(err.find("--scale must be 1 or 2"), std::string::npos) << err;
  }
  EXPECT_EQ(orvart("--scale", err), 2);
  EXPECT_NE(stat(path("out").c_str(), &info), 0) << "nothing written";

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
