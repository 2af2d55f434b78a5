#include <gtest/gtest.h>

#include <chrono>

#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/FileTestSupport.h"

namespace {

using orv::CFileReader;
using orv::CFileWriter;
using namespace orv::test;

class FileBaseTest : public testing::Test {
protected:
  void SetUp() override {
    path = scratch.file("data.bin");
    writeContent(path, std::string(200, 'x'));
  }
  int64_t positionOf(orv::CFileBase& file) {
    int64_t position = -1;
    EXPECT_EQ(file.getPosition(&position), nullptr);
    return position;
  }

  ScratchFolder scratch;
  std::string path;
};

TEST_F(FileBaseTest, TryLockKeepsThePositionAndCloseUnlocks) {
  CFileReader reader;
  ASSERT_EQ(reader.open(path.c_str(), true), nullptr);
  ASSERT_EQ(reader.setPosition(100), nullptr);
  bool locked = false;
  ASSERT_EQ(reader.tryLock(&locked), nullptr);
  EXPECT_TRUE(locked);
  EXPECT_TRUE(reader.isLocked());
  EXPECT_EQ(positionOf(reader), 100);
  EXPECT_FALSE(otherProcessCanLock(path));
  ASSERT_EQ(reader.close(), nullptr);
  EXPECT_TRUE(otherProcessCanLock(path));
}

TEST_F(FileBaseTest, LockHeldByAnotherProcess) {
  LockHolder holder(path);
  CFileReader reader;
  ASSERT_EQ(reader.open(path.c_str(), true), nullptr);
  ASSERT_EQ(reader.setPosition(100), nullptr);

  bool locked = true;
  ASSERT_EQ(reader.tryLock(&locked), nullptr);
  EXPECT_FALSE(locked);
  EXPECT_EQ(positionOf(reader), 100);

  locked = true;
  EXPECT_EQ(reader.lock(&locked, 0, 10), nullptr);
  EXPECT_FALSE(locked);

  EXPECT_EQ(messageOf(reader.lock(&locked, 5, 1)), "Lock wait timeout after 0.005 seconds.");

  const auto start = std::chrono::steady_clock::now();
  const std::string text = textOf(reader.lock(&locked, 2500, 10));
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, 2.4);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Lock wait timeout after 2.500 seconds.");
  EXPECT_EQ(text.substr(text.find('\n') + 1, 23), "Sources/Core/CFileBase(");
  EXPECT_FALSE(locked);
  EXPECT_FALSE(reader.isLocked());
  EXPECT_EQ(positionOf(reader), 100);

  // Without a time-out the wait ends once the other process lets go.
  holder.release(20);
  ASSERT_EQ(reader.lock(&locked, -1, 5), nullptr);
  EXPECT_TRUE(locked);
  EXPECT_EQ(positionOf(reader), 100);
}

TEST_F(FileBaseTest, TruncateCutsAtThePositionOnlyWhenWritable) {
  CFileReader reader;
  ASSERT_EQ(reader.open(path.c_str(), false), nullptr);
  EXPECT_EQ(messageOf(reader.truncate()),
            "Unable to truncate file '" + path + "' - file is not writable.");
  EXPECT_EQ(contentOf(path).size(), 200u);

  ASSERT_EQ(reader.open(path.c_str(), true), nullptr);
  ASSERT_EQ(reader.setPosition(50), nullptr);
  ASSERT_EQ(reader.truncate(), nullptr);
  EXPECT_EQ(contentOf(path).size(), 50u);
  ASSERT_EQ(reader.setPosition(0), nullptr);
  ASSERT_EQ(reader.truncate(), nullptr);
  EXPECT_EQ(contentOf(path).size(), 0u);
}

TEST_F(FileBaseTest, InheritMovesDescriptorNameAndLock) {
  CFileWriter writer;
  CFileReader closed;
  EXPECT_EQ(messageOf(writer.inherit(closed)), "Unable to inherit file - file not open.");

  CFileReader readOnly;
  ASSERT_EQ(readOnly.open(path.c_str(), false), nullptr);
  EXPECT_EQ(messageOf(writer.inherit(readOnly)),
            "Unable to inherit file '" + path + "' - file is not writable.");
  EXPECT_TRUE(readOnly.isOpen());

  CFileReader giver;
  ASSERT_EQ(giver.open(path.c_str(), true), nullptr);
  bool locked = false;
  ASSERT_EQ(giver.lock(&locked, 0, 0), nullptr);
  ASSERT_TRUE(locked);
  ASSERT_EQ(giver.setPosition(30), nullptr);
  const int descriptor = giver.descriptor();

  // A receiver that is still open gives up its own descriptor first.
  const std::string other = scratch.file("other.bin");
  ASSERT_EQ(writer.open(other.c_str(), false), nullptr);
  const int previous = writer.descriptor();
  ASSERT_EQ(writer.inherit(giver), nullptr);
  EXPECT_EQ(fcntl(previous, F_GETFD), -1);

  EXPECT_EQ(writer.descriptor(), descriptor);
  EXPECT_EQ(narrow(writer.name()), path);
  EXPECT_TRUE(writer.isLocked());
  EXPECT_EQ(positionOf(writer), 0);
  EXPECT_FALSE(giver.isOpen());
  EXPECT_EQ(narrow(giver.name()), "");
  EXPECT_EQ(giver.close(), nullptr);
  EXPECT_FALSE(otherProcessCanLock(path));

  ASSERT_EQ(writer.write("new", 3), nullptr);
  ASSERT_EQ(writer.truncate(), nullptr);
  ASSERT_EQ(writer.close(), nullptr);
  EXPECT_EQ(contentOf(path), "new");
  EXPECT_TRUE(otherProcessCanLock(path));

  // Inheriting from itself changes nothing but the position.
  ASSERT_EQ(giver.open(path.c_str(), true), nullptr);
  ASSERT_EQ(giver.setPosition(2), nullptr);
  ASSERT_EQ(giver.inherit(giver), nullptr);
  EXPECT_TRUE(giver.isOpen());
  EXPECT_EQ(positionOf(giver), 0);
}

TEST_F(FileBaseTest, CloseOnAClosedFileSucceedsAndEmptiesTheName) {
  CFileReader reader;
  EXPECT_EQ(reader.close(), nullptr);
  orv::CError* err = reader.open(scratch.file("missing").c_str(), false);
  ASSERT_NE(err, nullptr);
  orv::CError::release(err);
  EXPECT_FALSE(reader.name().isEmpty());
  EXPECT_EQ(reader.close(), nullptr);
  EXPECT_TRUE(reader.name().isEmpty());

  ASSERT_EQ(reader.open(path.c_str(), false), nullptr);
  EXPECT_EQ(reader.close(), nullptr);
  EXPECT_EQ(reader.close(), nullptr);
  EXPECT_FALSE(reader.isOpen());
  int64_t position = 0;
  EXPECT_EQ(messageOf(reader.getPosition(&position)),
            "Unable to get file's '' position (error 9).");
}

} // namespace
