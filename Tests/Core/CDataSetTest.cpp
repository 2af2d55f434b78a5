#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Core/CFileBase.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CResourceRegistry.h"
#include "Core/FileTestSupport.h"
#include "Support/CLogCapture.h"

namespace {

using orv::CByteArray;
using orv::CDataSet;
using orv::CError;
using orv::CInputStream;
using orv::COutputStream;
using orv::CString;
using namespace orv::test;

// A name and a list of byte pieces, each written as a blob. write can be
// told to fail after some pieces.
class CTestDataSet : public CDataSet {
public:
  static constexpr uint32_t kTypeId = makeTypeId('t', 'e', 's', 't');
  static constexpr int32_t kMaxPieces = 1 << 16;

  uint32_t typeId() const noexcept override { return kTypeId; }

  CError* read(CInputStream& in) noexcept override {
    ++reads;
    CString readName;
    if (CError* err = in.readString(readName))
      return ORV_ERROR(err);
    int32_t count = 0;
    if (CError* err = in.read(&count, 4))
      return ORV_ERROR(err);
    if (count < 0 || count > kMaxPieces)
      return ORV_ERROR(nullptr, orv::emptyString, "Bad piece count %1.", CString::fromInt(count));
    std::vector<CByteArray> readPieces(static_cast<size_t>(count));
    for (CByteArray& piece : readPieces)
      if (CError* err = in.readBlob(piece))
        return ORV_ERROR(err);
    name = readName;
    pieces = std::move(readPieces);
    return nullptr;
  }

  CError* write(COutputStream& out) const noexcept override {
    if (CError* err = out.writeString(name))
      return ORV_ERROR(err);
    const int32_t count = int32_t(pieces.size());
    if (CError* err = out.write(&count, 4))
      return ORV_ERROR(err);
    for (int32_t i = 0; i < count; ++i) {
      if (i == failAfter)
        return ORV_ERROR(nullptr, orv::emptyString, "Refused piece %1.", CString::fromInt(i));
      if (CError* err = out.writeBlob(pieces[size_t(i)]))
        return ORV_ERROR(err);
    }
    return nullptr;
  }

  // count pieces of size bytes each, with contents that depend on seed.
  static CTestDataSet make(const char* name, int32_t count, int32_t size, uint32_t seed) {
    CTestDataSet data;
    data.name = name;
    for (int32_t i = 0; i < count; ++i) {
      CByteArray piece;
      piece.setLength(size);
      for (int32_t j = 0; j < size; ++j)
        piece[j] =
            uint8_t((seed + uint32_t(i) * 131u + uint32_t(j) * 7u + uint32_t(j >> 8)) & 0xFF);
      data.pieces.push_back(std::move(piece));
    }
    return data;
  }

  bool operator==(const CTestDataSet& other) const {
    return name == other.name && pieces == other.pieces;
  }

  CString name;
  std::vector<CByteArray> pieces;
  int32_t failAfter = -1;
  mutable int32_t reads = 0;
};

std::string bytesOf(const CByteArray& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), size_t(a.length()));
}

std::string memoryImage(const CTestDataSet& data) {
  CByteArray bytes;
  EXPECT_EQ(data.saveMemory(bytes), nullptr);
  return bytesOf(bytes);
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Runs body in a child process and returns the text it hands back (or a
// note on how the child ended).
std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0)
    return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string text = body();
    (void)!::write(fds[1], text.data(), text.size());
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed";
  return text;
}

class DataSetTest : public testing::Test {
protected:
  void TearDown() override { orv::CResourceRegistry::clear(); }

  ScratchFolder scratch;
};

TEST(DataSetTypeIdTest, FourCharactersFirstInTheLowestByte) {
  struct Case {
    uint32_t id;
    uint32_t value;
    const char* chars;
  };
  for (const Case& c : {Case{CDataSet::kImageSetTypeId, 1936158057u, "imgs"},
                        Case{CDataSet::kFontTypeId, 1953394534u, "font"}}) {
    SCOPED_TRACE(c.chars);
    EXPECT_EQ(c.id, c.value);
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
      bytes[i] = uint8_t(c.id >> (8 * i));
    EXPECT_EQ(std::memcmp(bytes, c.chars, 4), 0);
  }
  EXPECT_EQ(CTestDataSet().typeId(), CDataSet::makeTypeId('t', 'e', 's', 't'));
}

// Through a file (read back by path: no resource has that name) and through
// memory, for contents below, around and well above the 32 KiB buffer, written
// in small pieces and in one large write.
TEST_F(DataSetTest, SaveAndLoadGiveAnEqualObject) {
  struct Case {
    const char* label;
    int32_t count;
    int32_t size;
  };
  // One piece of n bytes with a name of 18 characters is n + 30 bytes.
  const Case cases[] = {
      {"empty", 0, 0},
      {"small", 3, 10},
      {"exactly the buffer", 1, 32768 - 30},
      {"one past the buffe", 1, 32768 - 29},
      {"many small pieces", 700, 333},
      {"one large write", 1, 200000},
      {"around the buffer twice", 2, 40000},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CTestDataSet original = CTestDataSet::make(c.label, c.count, c.size, uint32_t(index));
    const std::string path = scratch.file("set" + std::to_string(index++) + ".ds");

    ASSERT_EQ(original.saveFile(path.c_str()), nullptr);
    const std::string image = memoryImage(original);
    EXPECT_EQ(contentOf(path), image); // nothing in front, nothing missing
    if (std::strlen(c.label) == 18) {
      EXPECT_EQ(image.size(), size_t(c.size + 30));
    }

    CTestDataSet fromFile;
    ASSERT_EQ(fromFile.loadResource(path.c_str()), nullptr);
    EXPECT_TRUE(fromFile == original);

    CByteArray bytes;
    ASSERT_EQ(original.saveMemory(bytes), nullptr);
    CTestDataSet fromMemory;
    ASSERT_EQ(fromMemory.loadMemory(bytes), nullptr);
    EXPECT_TRUE(fromMemory == original);
  }
  EXPECT_EQ(namesIn(scratch.path).size(), std::size(cases)); // no temporary files left
}

TEST_F(DataSetTest, SaveReplacesALongerFileByExactlyTheNewBytes) {
  const std::string path = scratch.file("set.ds");
  writeContent(path, std::string(300000, 'x'));
  const CTestDataSet data = CTestDataSet::make("short", 2, 100, 5);
  ASSERT_EQ(data.saveFile(path.c_str()), nullptr);
  EXPECT_EQ(contentOf(path), memoryImage(data));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(DataSetTest, SaveMemoryReplacesTheArrayAndLeavesItOnFailure) {
  CByteArray out;
  out.assign("previous", 8);
  CTestDataSet failing = CTestDataSet::make("f", 3, 10, 1);
  failing.failAfter = 1;
  const std::string text = textOf(failing.saveMemory(out));
  EXPECT_EQ(text.substr(0, text.find('\n')), "Refused piece 1.");
  EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1);
  EXPECT_EQ(bytesOf(out), "previous");

  const CTestDataSet data = CTestDataSet::make("d", 1, 5, 2);
  ASSERT_EQ(data.saveMemory(out), nullptr);
  EXPECT_EQ(out.length(), 4 + 1 + 4 + 4 + 5); // name, count, one blob
}

// Every way a save can fail leaves the old file as it was, leaves no
// temporary file behind and returns the error with the location added once.
TEST_F(DataSetTest, FailedSaveKeepsTheOldFile) {
  const std::string old = "old content";
  // More than one buffer; with the size limit below only the last flush fails.
  const CTestDataSet big = CTestDataSet::make("big", 1, 50000, 3);

  {
    SCOPED_TRACE("write of the data set fails");
    const std::string path = scratch.file("a.ds");
    writeContent(path, old);
    CTestDataSet failing = CTestDataSet::make("f", 4, 20000, 4);
    failing.failAfter = 3; // after more than a buffer's worth
    CLogCapture capture;
    const std::string text = textOf(failing.saveFile(path.c_str()));
    EXPECT_EQ(text.substr(0, text.find('\n')), "Refused piece 3.");
    EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1);
    EXPECT_EQ(contentOf(path), old);
    EXPECT_EQ(capture.count(), 0u);
  }
  {
    SCOPED_TRACE("the target is a folder");
    const std::string path = scratch.file("folder.ds");
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    const std::string text = textOf(big.saveFile(path.c_str()));
    EXPECT_EQ(text.substr(0, text.find('\n')), "Unable to replace file '" + path + "' (error 21).");
    EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1);
  }
  {
    SCOPED_TRACE("the folder is missing");
    const std::string path = scratch.file("missing/set.ds");
    const std::string text = textOf(big.saveFile(path.c_str()));
    EXPECT_EQ(text.find("Unable to open file '" + path), 0u) << text;
    EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1);
  }
  {
    SCOPED_TRACE("the file system refuses the bytes");
    const std::string path = scratch.file("b.ds");
    writeContent(path, old);
    const std::string text = inChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{40000, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      orv::test::CLogCapture capture;
      CError* err = big.saveFile(path.c_str());
      return (err ? "error " : "success ") + textOf(err);
    });
    EXPECT_EQ(text.find("error Unable to write to file '"), 0u) << text;
    EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1) << text;
    EXPECT_EQ(contentOf(path), old);
  }
  std::vector<std::string> names = namesIn(scratch.path);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.ds", "b.ds", "folder.ds"}));
}

// A folder that the user may not write to; root leaves its rights behind in
// a child process first.
TEST_F(DataSetTest, FailedSaveInAReadOnlyFolderKeepsTheOldFile) {
  ASSERT_EQ(chmod(scratch.path.c_str(), 0755), 0);
  const std::string folder = scratch.file("ro");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/set.ds";
  writeContent(path, "old content");
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

  const CTestDataSet data = CTestDataSet::make("new", 2, 1000, 6);
  const std::string text = inChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      return std::string("cannot drop rights");
    CError* err = data.saveFile(path.c_str());
    return (err ? "error " : "success ") + textOf(err);
  });
  EXPECT_EQ(text.find("error Unable to open file '" + path), 0u) << text;
  EXPECT_NE(text.find("(error 13)"), std::string::npos) << text;
  EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1) << text;
  EXPECT_EQ(contentOf(path), "old content");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"set.ds"});
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// The tools' standard output name is written in place, not through a
// temporary file.
TEST_F(DataSetTest, StandardOutputNameWritesToStandardOutput) {
  const std::string path = scratch.file("stdout.bin");
  const CTestDataSet data = CTestDataSet::make("out", 2, 40000, 7);
  const std::string text = inChild([&] {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0)
      return std::string("no redirection");
    orv::CFileBase::setStandardStreamNames(true);
    CError* err = data.saveFile("*");
    return (err ? "error " : "success ") + textOf(err);
  });
  EXPECT_EQ(text, "success ");
  EXPECT_EQ(contentOf(path), memoryImage(data));
}

TEST_F(DataSetTest, LoadResourcePrefersTheEmbeddedItemOverTheFile) {
  const CTestDataSet embedded = CTestDataSet::make("embedded", 2, 50, 8);
  const std::string image = memoryImage(embedded);
  std::string blob(4, '\0');
  const uint32_t size = uint32_t(image.size());
  for (int i = 0; i < 4; ++i)
    blob[size_t(i)] = char(size >> (8 * i));
  blob += image;
  const orv::EmbeddedResourceRow table[] = {{blob.data(), "set.ds"}, {nullptr, ""}};
  ASSERT_EQ(orv::CResourceRegistry::registerTable(table), 1);

  WorkingFolder working(scratch.path);
  ASSERT_EQ(CTestDataSet::make("file", 1, 5, 9).saveFile("set.ds"), nullptr);
  CTestDataSet loaded;
  ASSERT_EQ(loaded.loadResource("set.ds"), nullptr);
  EXPECT_TRUE(loaded == embedded);
}

// Bad or missing input: the error of the reader or of read, with the
// location added once; read is not called when nothing could be opened.
TEST_F(DataSetTest, LoadFailuresReturnTheError) {
  const CTestDataSet original = CTestDataSet::make("orig", 2, 50, 10);
  {
    SCOPED_TRACE("missing resource and file");
    CTestDataSet data = original;
    const std::string text = textOf(data.loadResource(scratch.file("none.ds").c_str()));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1) << text;
    EXPECT_EQ(data.reads, 0);
    EXPECT_TRUE(data == original);
  }
  const std::string image = memoryImage(original);
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut in the last piece", image.substr(0, image.size() - 1)},
      {"cut in the count", image.substr(0, 4 + 4 + 2)},
      {"huge blob length", image.substr(0, 12) + std::string("\xFF\xFF\xFF\x7F", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CByteArray bytes;
    bytes.assign(c.bytes.data(), int32_t(c.bytes.size()));
    CTestDataSet fromMemory = original;
    const std::string text = textOf(fromMemory.loadMemory(bytes));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(countOf(text, "Sources/Core/CDataSet("), 1) << text;
    EXPECT_TRUE(fromMemory == original);

    const std::string path = scratch.file("bad.ds");
    writeContent(path, c.bytes);
    CTestDataSet fromFile = original;
    const std::string fileText = textOf(fromFile.loadResource(path.c_str()));
    EXPECT_FALSE(fileText.empty());
    EXPECT_EQ(countOf(fileText, "Sources/Core/CDataSet("), 1) << fileText;
    EXPECT_TRUE(fromFile == original);
  }
}

} // namespace
