#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

#include "Core/CFileWriter.h"
#include "Core/FileTestSupport.h"
#include "Support/CLogCapture.h"

namespace {

using orv::CFileBase;
using orv::CFileWriter;
using namespace orv::test;

class FileWriterTest : public testing::Test {
protected:
  ScratchFolder scratch;
};

TEST_F(FileWriterTest, RewriteEmptiesAppendKeepsBothCreateWithMode0644) {
  const mode_t old = umask(022);
  struct Case {
    bool append;
    const char* expected;
  };
  for (const Case& c : {Case{false, "new"}, Case{true, "old contentnew"}}) {
    SCOPED_TRACE(c.append);
    const std::string existing = scratch.file(c.append ? "a.txt" : "r.txt");
    writeContent(existing, "old content");
    const std::string missing = scratch.file(c.append ? "a-new.txt" : "r-new.txt");
    for (const std::string& path : {existing, missing}) {
      CFileWriter writer;
      ASSERT_EQ(writer.open(path.c_str(), c.append), nullptr);
      ASSERT_EQ(writer.write("new", 3), nullptr);
      ASSERT_EQ(writer.flush(), nullptr);
      ASSERT_EQ(writer.close(), nullptr);
    }
    EXPECT_EQ(contentOf(existing), c.expected);
    EXPECT_EQ(contentOf(missing), "new");
    struct stat info;
    ASSERT_EQ(stat(missing.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    const std::string nowhere = scratch.file("no/such/folder");
    CFileWriter writer;
    EXPECT_EQ(messageOf(writer.open(nowhere.c_str(), c.append)),
              "Unable to open file '" + nowhere + "' for " +
                  (c.append ? "appending" : "rewriting") + " (error 2).");
  }
  umask(old);
}

// A signal interrupts a write that waits for room in a full FIFO; the write
// goes on until every byte is through.
TEST_F(FileWriterTest, WriteGoesOnOverShortCountsAndInterruptions) {
  const std::string path = scratch.file("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  installInterruptingSignal(SIGUSR1);
  std::string bytes(1 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i * 7 + (i >> 10));
  const pthread_t writerThread = pthread_self();
  std::string received;
  std::thread reader([&] {
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      pthread_kill(writerThread, SIGUSR1);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
      received.append(buffer, size_t(n));
    close(fd);
  });
  CFileWriter writer;
  ASSERT_EQ(writer.open(path.c_str(), false), nullptr);
  EXPECT_EQ(messageOf(writer.write(bytes.data(), int32_t(bytes.size()))), "");
  // A FIFO cannot be synchronised; there is nothing to force.
  EXPECT_EQ(writer.flush(), nullptr);
  ASSERT_EQ(writer.close(), nullptr);
  reader.join();
  EXPECT_TRUE(received == bytes);
}

TEST_F(FileWriterTest, StarNamesAreStandardStreamsOnlyWhenEnabled) {
  WorkingFolder work(scratch.path);
  {
    CFileWriter writer;
    ASSERT_EQ(writer.open("*", false), nullptr);
    EXPECT_EQ(narrow(writer.name()), "*");
  }
  EXPECT_EQ(access(scratch.file("*").c_str(), F_OK), 0);

  CFileBase::setStandardStreamNames(true);
  struct Case {
    const char* given;
    const char* name;
    int descriptor;
  };
  for (const Case& c : {Case{"*", "stdout", 1}, Case{"*e", "stderr", 2}}) {
    CFileWriter writer;
    ASSERT_EQ(writer.open(c.given, false), nullptr);
    EXPECT_EQ(narrow(writer.name()), c.name);
    EXPECT_EQ(writer.descriptor(), c.descriptor);
    ASSERT_EQ(writer.close(), nullptr);
    // The standard stream stays open for the rest of the process.
    EXPECT_NE(fcntl(c.descriptor, F_GETFD), -1);
  }
  {
    CFileWriter writer;
    ASSERT_EQ(writer.open("stdout", false), nullptr);
    EXPECT_GT(writer.descriptor(), 2);
  }
  EXPECT_EQ(access(scratch.file("stdout").c_str(), F_OK), 0);
  CFileBase::setStandardStreamNames(false);
}

TEST_F(FileWriterTest, DestroyingALockedWriterUnlocksAndLogsACloseFailure) {
  const std::string path = scratch.file("locked.dat");
  {
    CFileWriter writer;
    ASSERT_EQ(writer.open(path.c_str(), false), nullptr);
    bool locked = false;
    ASSERT_EQ(writer.lock(&locked, 0, 0), nullptr);
    ASSERT_TRUE(locked);
    EXPECT_FALSE(otherProcessCanLock(path));
  }
  EXPECT_TRUE(otherProcessCanLock(path));

  CLogCapture capture;
  {
    CFileWriter writer;
    ASSERT_EQ(writer.open(path.c_str(), false), nullptr);
    close(writer.descriptor()); // behind the writer's back
  }
  EXPECT_TRUE(capture.contains("Unable to close file '" + path + "' (error 9).")) << capture.text();
}

} // namespace
