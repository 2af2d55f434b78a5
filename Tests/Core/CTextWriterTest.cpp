#include <gtest/gtest.h>

#include <string>

#include "Core/CFileReader.h"
#include "Core/CTextWriter.h"
#include "Core/FileTestSupport.h"

namespace {

using orv::CFileReader;
using orv::CString;
using orv::CTextWriter;
using namespace orv::test;

class TextWriterTest : public testing::Test {
protected:
  ScratchFolder scratch;
};

TEST_F(TextWriterTest, WritesUTF8LinesToANewOrEmptiedFile) {
  const std::string path = scratch.file("out.txt");
  CString narrowText;
  narrowText.setLength(1, false);
  narrowText.setCharAt(0, 233);
  CString wideText("a");
  wideText.makeWide(1);
  wideText.setLength(3, true);
  wideText.setCharAt(1, 0x1F600);
  wideText.setCharAt(2, 0);
  CString cut("xy");
  cut.setCharAt(1, 0);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round); // the second round empties what the first wrote
    CTextWriter writer;
    ASSERT_EQ(writer.open(path.c_str()), nullptr);
    ASSERT_EQ(writer.writeString("ab", true), nullptr);
    ASSERT_EQ(writer.writeString(narrowText, false), nullptr);
    if (round == 0) {
      ASSERT_EQ(writer.writeString(wideText, true), nullptr);
      ASSERT_EQ(writer.writeString(cut, false), nullptr);
    }
    ASSERT_EQ(writer.close(false), nullptr);
  }
  EXPECT_EQ(contentOf(path), "ab\n\xC3\xA9");

  CTextWriter writer;
  ASSERT_EQ(writer.open(path.c_str()), nullptr);
  ASSERT_EQ(writer.writeString(wideText, true), nullptr);
  ASSERT_EQ(writer.writeString(cut, true), nullptr);
  ASSERT_EQ(writer.close(true), nullptr);
  EXPECT_EQ(contentOf(path), "a\xF0\x9F\x98\x80\nx\n");
}

// A file opened for update and locked is taken over, rewritten from its
// start, and its lock goes with it until close.
TEST_F(TextWriterTest, InheritRewritesALockedFileAndCloseTruncatesAndUnlocks) {
  for (bool truncate : {true, false}) {
    SCOPED_TRACE(truncate);
    const std::string path = scratch.file(truncate ? "t.txt" : "k.txt");
    writeContent(path, std::string(100, '.'));
    CFileReader reader;
    ASSERT_EQ(reader.open(path.c_str(), true), nullptr);
    bool locked = false;
    ASSERT_EQ(reader.lock(&locked, 0, 10), nullptr);
    ASSERT_TRUE(locked);
    ASSERT_EQ(reader.skip(50), nullptr);

    CTextWriter writer;
    ASSERT_EQ(writer.inherit(reader), nullptr);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(narrow(writer.fileWriter().name()), path);
    ASSERT_EQ(writer.writeString("012345678", true), nullptr);
    ASSERT_EQ(writer.flush(), nullptr);
    EXPECT_FALSE(otherProcessCanLock(path));
    ASSERT_EQ(writer.close(truncate), nullptr);
    EXPECT_TRUE(otherProcessCanLock(path));
    EXPECT_EQ(contentOf(path), truncate ? "012345678\n" : "012345678\n" + std::string(90, '.'));
  }
}

TEST_F(TextWriterTest, DestructionWritesTheRestAndClosesWithoutTruncating) {
  const std::string path = scratch.file("d.txt");
  writeContent(path, "old old old");
  {
    CFileReader reader;
    ASSERT_EQ(reader.open(path.c_str(), true), nullptr);
    bool locked = false;
    ASSERT_EQ(reader.lock(&locked, 0, 10), nullptr);
    CTextWriter writer;
    ASSERT_EQ(writer.inherit(reader), nullptr);
    ASSERT_EQ(writer.writeString("new", false), nullptr);
    EXPECT_EQ(contentOf(path), "old old old");
  }
  EXPECT_EQ(contentOf(path), "new old old");
  EXPECT_TRUE(otherProcessCanLock(path));
}

TEST_F(TextWriterTest, FailuresAreReported) {
  const std::string missing = scratch.file("no/such/file.txt");
  const std::string notOpen = "Unable to write text - file not open.";
  CTextWriter writer;
  EXPECT_EQ(messageOf(writer.writeString("x", true)), notOpen);
  const std::string text = textOf(writer.open(missing.c_str()));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Unable to open file '" + missing + "' for rewriting (error 2).");
  EXPECT_NE(text.find("\nSources/Core/CTextWriter("), std::string::npos);

  CFileReader closed;
  EXPECT_EQ(messageOf(writer.inherit(closed)), "Unable to inherit file - file not open.");
  CFileReader readOnly;
  const std::string path = scratch.file("r.txt");
  writeContent(path, "r");
  ASSERT_EQ(readOnly.open(path.c_str(), false), nullptr);
  EXPECT_EQ(messageOf(writer.inherit(readOnly)),
            "Unable to inherit file '" + path + "' - file is not writable.");

  ASSERT_EQ(writer.open(path.c_str()), nullptr);
  ASSERT_EQ(writer.close(true), nullptr);
  EXPECT_EQ(messageOf(writer.writeString("late", false)), notOpen);
  EXPECT_EQ(contentOf(path), "");
}

} // namespace
