#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

#include "Core/CFileReader.h"
#include "Core/FileTestSupport.h"

namespace {

using orv::CFileBase;
using orv::CFileReader;
using orv::CString;
using namespace orv::test;

class FileReaderTest : public testing::Test {
protected:
  ScratchFolder scratch;
};

TEST_F(FileReaderTest, BackslashesBecomeSlashesInTheNameAndForTheSystem) {
  ASSERT_EQ(mkdir(scratch.file("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(scratch.file("a/b").c_str(), 0755), 0);
  writeContent(scratch.file("a/b/c.cpf"), "cpf");
  WorkingFolder work(scratch.path);

  CFileReader reader;
  ASSERT_EQ(reader.open("a\\b\\c.cpf", false), nullptr);
  EXPECT_EQ(narrow(reader.name()), "a/b/c.cpf");
  char got[3];
  ASSERT_EQ(reader.read(got, 3), nullptr);
  EXPECT_EQ(std::string(got, 3), "cpf");

  // A failed open keeps the name it was asked for, with slashes.
  const std::string text = textOf(reader.open("a\\missing.cpf", false));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Unable to open file 'a/missing.cpf' for reading (error 2).");
  EXPECT_EQ(text.substr(text.find('\n') + 1, 25), "Sources/Core/CFileReader(");
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(narrow(reader.name()), "a/missing.cpf");
}

TEST_F(FileReaderTest, ForUpdateCreatesAMissingFileWithMode0644) {
  const mode_t old = umask(022);
  CFileReader reader;
  const std::string path = scratch.file("new.dat");
  EXPECT_EQ(messageOf(reader.open(path.c_str(), false)),
            "Unable to open file '" + path + "' for reading (error 2).");
  ASSERT_EQ(reader.open(path.c_str(), true), nullptr);
  umask(old);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_TRUE(reader.isWritable());
}

TEST_F(FileReaderTest, ShortReadReportsBothCountsAndKeepsTheBytes) {
  const std::string path = scratch.file("four.bin");
  writeContent(path, "abcd");
  CFileReader reader;
  ASSERT_EQ(reader.open(path.c_str(), false), nullptr);

  char buffer[10] = {};
  EXPECT_EQ(reader.read(buffer, 0), nullptr);
  int32_t count = 0;
  EXPECT_EQ(reader.readAvail(buffer, &count), nullptr);
  EXPECT_EQ(count, 0);

  const std::string text = textOf(reader.read(buffer, 10));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Unable to read from file '" + path + "' (required 10 bytes, read 4 bytes).");
  EXPECT_EQ(std::string(buffer, 4), "abcd");

  ASSERT_EQ(reader.setPosition(0), nullptr);
  count = 10;
  ASSERT_EQ(reader.readAvail(buffer, &count), nullptr);
  EXPECT_EQ(count, 4);
  count = 10;
  ASSERT_EQ(reader.readAvail(buffer, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(FileReaderTest, SkipAndSizeMoveOnlyWhereAsked) {
  const std::string path = scratch.file("ten.bin");
  writeContent(path, "0123456789");
  CFileReader reader;
  ASSERT_EQ(reader.open(path.c_str(), false), nullptr);
  ASSERT_EQ(reader.setPosition(7), nullptr);
  int64_t size = 0, position = 0;
  ASSERT_EQ(reader.getSize(&size), nullptr);
  ASSERT_EQ(reader.getPosition(&position), nullptr);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(position, 7);

  ASSERT_EQ(reader.skip(-5), nullptr);
  char c = 0;
  ASSERT_EQ(reader.read(&c, 1), nullptr);
  EXPECT_EQ(c, '2');

  ASSERT_EQ(reader.skip(100), nullptr);
  EXPECT_EQ(messageOf(reader.read(&c, 1)),
            "Unable to read from file '" + path + "' (required 1 bytes, read 0 bytes).");
  EXPECT_EQ(messageOf(reader.skip(-1000)),
            "Unable to increment file's '" + path + "' position by -1000 (error 22).");
}

// A FIFO delivers its bytes in the pieces they were written in, and a signal
// interrupts a read that waits for more.
TEST_F(FileReaderTest, ReadGoesOnOverShortCountsAndInterruptions) {
  const std::string path = scratch.file("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  installInterruptingSignal(SIGUSR1);
  const pthread_t readerThread = pthread_self();
  std::thread writer([&] {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (const char* piece : {"first ", "second ", "third"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      pthread_kill(readerThread, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ASSERT_EQ(::write(fd, piece, strlen(piece)), ssize_t(strlen(piece)));
    }
    close(fd);
  });
  CFileReader reader;
  ASSERT_EQ(reader.open(path.c_str(), false), nullptr);
  char got[18] = {};
  EXPECT_EQ(messageOf(reader.read(got, 16)), "");
  EXPECT_EQ(std::string(got, 16), "first second thi");
  int32_t count = 10;
  EXPECT_EQ(reader.readAvail(got, &count), nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(got, 2), "rd");
  writer.join();
}

TEST_F(FileReaderTest, StarIsTheStandardInputOnlyWhenEnabled) {
  WorkingFolder work(scratch.path);
  CFileReader reader;
  ASSERT_FALSE(CFileBase::standardStreamNames());
  EXPECT_EQ(messageOf(reader.open("*", false)), "Unable to open file '*' for reading (error 2).");

  CFileBase::setStandardStreamNames(true);
  ASSERT_EQ(reader.open("*", false), nullptr);
  EXPECT_EQ(narrow(reader.name()), "stdin");
  EXPECT_EQ(reader.descriptor(), 0);
  EXPECT_EQ(messageOf(reader.open("stdin", false)),
            "Unable to open file 'stdin' for reading (error 2).");
  CFileBase::setStandardStreamNames(false);
  // Closing the reader let the standard input be.
  EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST_F(FileReaderTest, ReadersOnTheHeapLiveInPoolBlocks) {
  const std::string path = scratch.file("heap.bin");
  writeContent(path, "x");
  orv::CInputStream* stream = nullptr;
  {
    CFileReader* reader = new CFileReader;
    EXPECT_NE(orv::COrvMemAllocator::tagOf(reader), orv::COrvMemAllocator::kLargeTag);
    ASSERT_EQ(reader->open(path.c_str(), false), nullptr);
    stream = reader;
  }
  char c = 0;
  ASSERT_EQ(stream->read(&c, 1), nullptr);
  EXPECT_EQ(c, 'x');
  delete stream;
}

} // namespace
