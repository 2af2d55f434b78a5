#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/CBench.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchFolder.h"

using orv::CLog;
using orv::CString;
using orv::test::CLogCapture;
using testing::ElementsAre;

namespace {

// A string built from emptyString during static initialisation.
const CString gEarly = CString("early") + orv::emptyString;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A log file in a fresh folder; the log path is reset afterwards.
class CLogFileTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(mScratch.path.empty());
    mFolder = mScratch.path;
    mPath = mFolder + "/test.log";
  }
  void TearDown() override { CLog::setFilePath(nullptr); }
  orv::test::CScratchFolder mScratch{"log"};
  std::string mFolder, mPath;
};

} // namespace

TEST(EmptyString, IsEmptyAndUsableFromStaticInitialisers) {
  EXPECT_TRUE(orv::emptyString.isEmpty());
  EXPECT_FALSE(orv::emptyString.isWide());
  EXPECT_EQ(orv::emptyString.charAt(0), 0u);
  EXPECT_EQ(gEarly, "early");
}

TEST(CLogConsole, ReceivesEveryTextAndClears) {
  CLogCapture capture;
  orv::log("one");
  orv::log("two", false);
  orv::log(static_cast<const char*>(nullptr));
  const uint32_t wide[] = {'w', 0x1E9, 0};
  CString w;
  w.setWide(wide);
  orv::log(w);
  EXPECT_THAT(capture.lines(), ElementsAre("one", "two", "", "w\xE9"));

  orv::logClear();
  EXPECT_EQ(capture.clears(), 1);
  EXPECT_EQ(capture.count(), 0u);
}

TEST(CLogConsole, CapturesNestAndRestore) {
  CLogCapture outer;
  {
    CLogCapture inner;
    orv::log("inner");
    EXPECT_THAT(inner.lines(), ElementsAre("inner"));
  }
  orv::log("outer");
  EXPECT_THAT(outer.lines(), ElementsAre("outer"));
}

TEST_F(CLogFileTest, EmptyPathWritesNoFile) {
  ASSERT_TRUE(CLog::setFilePath(""));
  EXPECT_FALSE(CLog::hasFilePath());
  EXPECT_TRUE(orv::logFilePath().isEmpty());
  orv::log("nowhere");
  orv::logClear();
  orv::log("still nowhere");
  EXPECT_FALSE(exists(mPath));
  // The folder holds nothing either.
  EXPECT_EQ(::rmdir(mFolder.c_str()), 0);
  ASSERT_EQ(::mkdir(mFolder.c_str(), 0755), 0);
}

TEST_F(CLogFileTest, AppendsAndTruncatesAfterClear) {
  {
    std::ofstream(mPath) << "earlier run\n";
  }
  ASSERT_TRUE(CLog::setFilePath(mPath.c_str()));
  EXPECT_EQ(orv::logFilePath(), mPath.c_str());
  orv::log("first");
  orv::log("second ", false);
  orv::log("half");
  EXPECT_EQ(readFile(mPath), "earlier run\nfirst\nsecond half\n");

  orv::logClear();
  EXPECT_EQ(readFile(mPath), "earlier run\nfirst\nsecond half\n"); // truncated on the next write
  orv::log("fresh");
  orv::log("more");
  EXPECT_EQ(readFile(mPath), "fresh\nmore\n");
}

TEST_F(CLogFileTest, NewPathDropsAPendingTruncation) {
  {
    std::ofstream(mPath) << "kept\n";
  }
  orv::logClear(); // no file yet: nothing to truncate
  ASSERT_TRUE(CLog::setFilePath(mPath.c_str()));
  orv::log("added");
  EXPECT_EQ(readFile(mPath), "kept\nadded\n");
}

TEST_F(CLogFileTest, ConsoleAndFileGetTheSameTexts) {
  CLogCapture capture;
  ASSERT_TRUE(CLog::setFilePath(mPath.c_str()));
  orv::log("both");
  EXPECT_THAT(capture.lines(), ElementsAre("both"));
  EXPECT_EQ(readFile(mPath), "both\n");

  // Created by the log: 0644 as the umask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(mPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
}

TEST_F(CLogFileTest, UnwritablePathIsSilentAndOverlongPathRefused) {
  const std::string missing = mFolder + "/no/such/folder/log";
  ASSERT_TRUE(CLog::setFilePath(missing.c_str()));
  orv::log("lost"); // not reported, no crash
  EXPECT_FALSE(exists(missing));

  const std::string tooLong(CLog::kMaxPathBytes, 'p');
  EXPECT_FALSE(CLog::setFilePath(tooLong.c_str()));
  EXPECT_EQ(orv::logFilePath(), missing.c_str());
}

TEST(CBench, ReportsOnlyCountersThatCounted) {
  CLogCapture capture;
  orv::CBench bench;
  bench.report(3);
  EXPECT_EQ(capture.count(), 0u);

  bench.addCall(3500000); // 1 ms at 3.5 GHz
  bench.addCall(3500000 * 3);
  bench.report(3);
  EXPECT_THAT(capture.lines(),
              ElementsAre("BENCH 3:    4.0 msec,       2 calls, 2.00000000 ms/call, 7000000 tk/call, peak 10500000 tk"));
  EXPECT_EQ(bench.peak, 10500000u);

  bench.reset();
  bench.addCall(7);
  EXPECT_EQ(CString::copyNarrow(bench.reportText(0)),
            "BENCH 0:    0.0 msec,       1 calls, 0.00000200 ms/call,    7 tk/call, peak    7 tk");
}

TEST(CBench, ScopeCountsOneCall) {
  orv::CBench bench;
  {
    orv::CBench::CScope scope(bench);
  }
  EXPECT_EQ(bench.calls, 1u);
  EXPECT_EQ(bench.ticks, bench.peak);
  EXPECT_EQ(&orv::CBench::counter(2), &orv::CBench::counter(2));
  EXPECT_EQ(orv::CBench::counter(9).calls, 0u);
}
