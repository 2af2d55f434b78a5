#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Core/CProfilerList.h"
#include "Core/FileTestSupport.h"

namespace {

using orv::CProfilerList;
using orv::CString;
using namespace orv::test;

class ProfilerListTest : public testing::Test {
protected:
  std::string path() const { return scratch.file("profiler.lst"); }
  ScratchFolder scratch;
};

TEST_F(ProfilerListTest, MissingFileIsCreatedEmpty) {
  CProfilerList list(path().c_str());
  ASSERT_EQ(list.open(0), nullptr);
  struct stat info;
  ASSERT_EQ(stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(list.largestId(), -1);
  EXPECT_EQ(list.getId("anything"), 0);
  EXPECT_EQ(list.getId("anything"), 0);
  EXPECT_EQ(list.getId("other"), 1);
}

TEST_F(ProfilerListTest, NewNamesGetTheNextNumberAndSaveWritesThemInOrder) {
  writeContent(path(), "3;alpha\n7;beta");
  CProfilerList list(path().c_str());
  ASSERT_EQ(list.open(100), nullptr);
  EXPECT_EQ(list.getId("beta"), 7);
  EXPECT_EQ(list.getId("gamma"), 8);
  EXPECT_EQ(list.getId("alpha"), 3);
  ASSERT_EQ(list.save(), nullptr);
  EXPECT_EQ(contentOf(path()), "3;alpha\n7;beta\n8;gamma\n");

  CProfilerList again(path().c_str());
  ASSERT_EQ(again.open(-1), nullptr);
  EXPECT_EQ(again.count(), 3);
  EXPECT_EQ(again.getId("gamma"), 8);
  EXPECT_EQ(again.getId("delta"), 9);
}

TEST_F(ProfilerListTest, ReadingIsLenientAndSavingNormalises) {
  struct Case {
    std::string content;
    const char* saved;
    int32_t largest;
  };
  const Case cases[] = {
      {"7;b\n3;a\n", "3;a\n7;b\n", 7},
      {"1;a;extra;more\n", "1;a\n", 1},
      {"name\n", "0;\n", 0},
      {"42", "42;\n", 42},
      {";\n", "0;\n", 0},
      {"  \t5; x y \n", "5; x y \n", 5},
      {"1;a\r\n\n\n  \n2;b", "1;a\n2;b\n", 2},
      {"-4;neg\n", "-4;neg\n", -1},
      {"x1;a\n0x10;hex\n", "0;a\n16;hex\n", 16},
      {"2;a\n2;b\n", "2;b\n", 2},
      {std::string("1;a\n\0" "2;b\n", 9), "1;a\n", 1},
      {"1;\xC3\xA9t\xC3\xA9\n2;\xE2\x82\xAC\n", "1;\xC3\xA9t\xC3\xA9\n2;\xE2\x82\xAC\n", 2},
      {"", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    writeContent(path(), c.content);
    CProfilerList list(path().c_str());
    ASSERT_EQ(list.open(0), nullptr);
    EXPECT_EQ(list.largestId(), c.largest);
    ASSERT_EQ(list.save(), nullptr);
    EXPECT_EQ(contentOf(path()), c.saved);
  }

  // Both names of a shared number keep it.
  writeContent(path(), "2;a\n2;b\n");
  CProfilerList list(path().c_str());
  ASSERT_EQ(list.open(0), nullptr);
  EXPECT_EQ(list.getId("a"), 2);
  EXPECT_EQ(list.getId("b"), 2);
  EXPECT_EQ(list.getId("c"), 3);
}

// Past the largest number the smallest free one is given out, so numbers
// neither wrap nor repeat.
TEST_F(ProfilerListTest, NumbersBeyondTheLargestDoNotWrap) {
  writeContent(path(), "2147483647;top\n0;zero\n2;two\n");
  CProfilerList list(path().c_str());
  ASSERT_EQ(list.open(0), nullptr);
  EXPECT_EQ(list.getId("n1"), 1);
  EXPECT_EQ(list.getId("n3"), 3);
  EXPECT_EQ(list.getId("top"), 2147483647);
  ASSERT_EQ(list.save(), nullptr);
  EXPECT_EQ(contentOf(path()), "0;zero\n1;n1\n2;two\n3;n3\n2147483647;top\n");
}

TEST_F(ProfilerListTest, TheLockLastsFromOpenToSave) {
  writeContent(path(), "1;a;with a long third field that is dropped\n2;b\n");
  CProfilerList list(path().c_str());
  ASSERT_EQ(list.open(1000), nullptr);
  EXPECT_TRUE(list.holdsFile());
  EXPECT_FALSE(otherProcessCanLock(path()));
  ASSERT_EQ(list.save(), nullptr);
  EXPECT_TRUE(otherProcessCanLock(path()));
  EXPECT_EQ(contentOf(path()), "1;a\n2;b\n");
  // The file object is spent: a second save needs a new open.
  EXPECT_EQ(messageOf(list.save()), "Unable to inherit file - file not open.");

  // A negative time-out reads and lets the file go at once.
  ASSERT_EQ(list.open(-1), nullptr);
  EXPECT_FALSE(list.holdsFile());
  EXPECT_TRUE(otherProcessCanLock(path()));
  EXPECT_EQ(list.count(), 2);

  // Deleting the list releases a lock still held.
  {
    CProfilerList held(path().c_str());
    ASSERT_EQ(held.open(0), nullptr);
    EXPECT_FALSE(otherProcessCanLock(path()));
  }
  EXPECT_TRUE(otherProcessCanLock(path()));
}

TEST_F(ProfilerListTest, ALockHeldElsewhereFailsOrWaitsAsTheTimeOutSays) {
  writeContent(path(), "5;e\n");
  CProfilerList list(path().c_str());
  LockHolder holder(path());

  const std::string text = textOf(list.open(0));
  EXPECT_EQ(text.substr(0, text.find('\n')), "File was not locked.");
  EXPECT_NE(text.find("\nSources/Core/CProfilerList("), std::string::npos);
  EXPECT_FALSE(list.holdsFile());
  EXPECT_EQ(list.count(), 0);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(messageOf(list.open(500)), "Lock wait timeout after 0.500 seconds.");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));

  // Without a limit it waits until the other process lets go.
  holder.release(10);
  ASSERT_EQ(list.open(-1), nullptr);
  EXPECT_EQ(list.getId("e"), 5);
  holder.wait();
}

TEST_F(ProfilerListTest, SaveWithoutOpenWritesTheFileByName) {
  writeContent(path(), "9;old\n");
  CProfilerList list(path().c_str());
  EXPECT_EQ(list.getId("a"), 0);
  EXPECT_EQ(list.getId("b"), 1);
  ASSERT_EQ(list.save(), nullptr);
  EXPECT_EQ(contentOf(path()), "0;a\n1;b\n");
}

TEST_F(ProfilerListTest, ThePathComesFromTheEnvironmentOrThereIsNoList) {
  const std::string noList = "No profiler list file is set (ORV_PROFILER_LIST).";
  unsetenv(CProfilerList::kPathVariable);
  {
    CProfilerList list;
    EXPECT_TRUE(list.path().isEmpty());
    EXPECT_EQ(messageOf(list.open(0)), noList);
    EXPECT_EQ(messageOf(list.save()), noList);
    EXPECT_EQ(list.getId("still counts"), 0);
  }
  setenv(CProfilerList::kPathVariable, path().c_str(), 1);
  {
    CProfilerList list;
    EXPECT_EQ(narrow(list.path()), path());
    ASSERT_EQ(list.open(0), nullptr);
    list.getId("x");
    ASSERT_EQ(list.save(), nullptr);
  }
  unsetenv(CProfilerList::kPathVariable);
  EXPECT_EQ(contentOf(path()), "0;x\n");

  const std::string missing = scratch.file("no/such/profiler.lst");
  CProfilerList list(missing.c_str());
  EXPECT_EQ(messageOf(list.open(0)),
            "Unable to open file '" + missing + "' for reading (error 2).");
}

} // namespace
