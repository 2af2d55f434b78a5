#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "Core/CError.h"
#include "Core/CResourceReader.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/CScratchFolder.h"

namespace orv {
// Generated from Tests/Core/Resources/TestResources.manifest.
extern const EmbeddedResourceRow TestResourceTable[];
} // namespace orv

namespace {

using orv::CError;
using orv::CResourceReader;
using orv::CResourceRegistry;
using orv::CString;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string item(const char* file) {
  return fileBytes(std::string(ORV_TEST_RESOURCE_DIR "/Items/") + file);
}

// The error's lines joined by "\n", and the error released.
std::string takeText(CError* err) {
  CString text;
  CError::takeText(err, text, true);
  return std::string(text.narrowData(), size_t(text.length()));
}

class ResourceTest : public testing::Test {
protected:
  void SetUp() override {
    CResourceRegistry::clear();
    rowsEntered = CResourceRegistry::registerTable(orv::TestResourceTable);
  }
  void TearDown() override { CResourceRegistry::clear(); }

  int32_t rowsEntered = 0;
};

struct Expected {
  const char* name;
  const char* file;
};

// Every name of the manifest, each with the file its bytes come from (the
// later of two rows of one name).
const Expected kItems[] = {
    {"../../../Gfx/Fonts/test.fnt", "font.fnt"},
    {"../../../Gfx/Imagesets/bytes.is", "allbytes.bin"},
    {"SharedData.xml", "shared.xml"},
    {"Empty", "empty.bin"},
    {"Name with blanks and \"quotes\"", "sub dir/with space.txt"},
    {"Duplicate", "second.txt"},
};

TEST_F(ResourceTest, RegistersEveryNameWithItsBytesInPlace) {
  EXPECT_EQ(rowsEntered, 7);
  EXPECT_EQ(CResourceRegistry::resourceMap().count(), 6);
  for (const Expected& e : kItems) {
    SCOPED_TRACE(e.name);
    const CResourceRegistry::CEntry* entry = CResourceRegistry::find(e.name);
    ASSERT_NE(entry, nullptr);
    const std::string bytes = item(e.file);
    ASSERT_EQ(entry->size, int32_t(bytes.size()));
    EXPECT_EQ(std::memcmp(entry->data, bytes.data(), bytes.size()), 0);

    CResourceReader reader;
    ASSERT_EQ(reader.open(e.name), nullptr);
    int64_t size = -1, position = -1;
    ASSERT_EQ(reader.getSize(&size), nullptr);
    ASSERT_EQ(reader.getPosition(&position), nullptr);
    EXPECT_EQ(size, int64_t(bytes.size()));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(reader.getMemoryPtr(), bytes.empty() ? nullptr : entry->data);
    std::string read(bytes.size(), '\0');
    ASSERT_EQ(reader.read(read.data(), int32_t(read.size())), nullptr);
    EXPECT_EQ(read, bytes);
  }
}

TEST_F(ResourceTest, LaterDuplicateRowWins) {
  EXPECT_EQ(item("second.txt"),
            std::string(reinterpret_cast<const char*>(CResourceRegistry::find("Duplicate")->data),
                        size_t(CResourceRegistry::find("Duplicate")->size)));
  // Registering again changes nothing but the values.
  EXPECT_EQ(CResourceRegistry::registerTable(orv::TestResourceTable), 7);
  EXPECT_EQ(CResourceRegistry::resourceMap().count(), 6);
}

TEST_F(ResourceTest, ReadingToTheEndLeavesNoMemoryAndFailsFurtherReads) {
  const std::string bytes = item("shared.xml");
  CResourceReader reader;
  ASSERT_EQ(reader.open("SharedData.xml"), nullptr);
  const uint8_t* start = reader.getMemoryPtr();
  ASSERT_NE(start, nullptr);
  char head[5];
  ASSERT_EQ(reader.read(head, 5), nullptr);
  EXPECT_EQ(reader.getMemoryPtr(), start + 5);
  std::string rest(bytes.size() - 5, '\0');
  ASSERT_EQ(reader.read(rest.data(), int32_t(rest.size())), nullptr);
  EXPECT_EQ(reader.getMemoryPtr(), nullptr);

  char one;
  const std::string text = takeText(reader.read(&one, 1));
  const std::string size = std::to_string(bytes.size());
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Premature end of memory resource while reading (pos " + size + ", count 1, size " +
                size + ").");
  EXPECT_NE(text.find("\nSources/Core/CResourceReader( "), std::string::npos) << text;
}

TEST_F(ResourceTest, FontItemStartsWithVersionOne) {
  CResourceReader reader;
  ASSERT_EQ(reader.open("../../../Gfx/Fonts/test.fnt"), nullptr);
  uint32_t version = 0;
  ASSERT_EQ(reader.read(&version, 4), nullptr);
  EXPECT_EQ(version, 1u);
}

// Runs the test's body with the working folder set to folder.
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string& folder) {
    EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  ~WorkingFolder() { EXPECT_EQ(chdir(previous), 0); }

private:
  char previous[4096];
};

// A name that is not embedded opens a file only as an absolute path; a
// relative one never reaches the working folder, even when a file of that
// name lies there.
TEST_F(ResourceTest, OnlyAnAbsoluteNameFallsBackToAFile) {
  orv::test::CScratchFolder scratch("resource");
  WorkingFolder work(scratch.path);
  std::ofstream("shareddata.xml", std::ios::binary) << "from disk";
  CResourceReader reader;
  for (const char* name : {"shareddata.xml", "./shareddata.xml", "Items/none", ""}) {
    const std::string text = takeText(reader.open(name));
    EXPECT_EQ(text.substr(0, text.find('\n')), std::string("No resource named '") + name +
                                                   "' is embedded, and only an absolute path is "
                                                   "opened as a file.");
    EXPECT_NE(text.find("\nSources/Core/CResourceReader( "), std::string::npos) << text;
    // The failed reader answers, it does not crash.
    char one;
    EXPECT_NE(takeText(reader.read(&one, 1)), "");
  }

  const std::string missing = scratch.file("missing.xml");
  const std::string text = takeText(reader.open(missing.c_str()));
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Unable to open file '" + missing + "' for reading (error 2).");
  EXPECT_NE(text.find("\nSources/Core/CFileReader( "), std::string::npos) << text;
  EXPECT_NE(text.find("\nSources/Core/CResourceReader( "), std::string::npos) << text;
  char one;
  CError::release(reader.read(&one, 1));

  ASSERT_EQ(reader.open(scratch.file("shareddata.xml").c_str()), nullptr);
  EXPECT_EQ(reader.getMemoryPtr(), nullptr);
  int64_t size = 0;
  ASSERT_EQ(reader.getSize(&size), nullptr);
  EXPECT_EQ(size, 9);
  char got[9];
  ASSERT_EQ(reader.read(got, 9), nullptr);
  EXPECT_EQ(std::string(got, 9), "from disk");

  // Opening again drops the file reader and serves the embedded item.
  ASSERT_EQ(reader.open("SharedData.xml"), nullptr);
  EXPECT_EQ(reader.getMemoryPtr(), CResourceRegistry::find("SharedData.xml")->data);
}

TEST_F(ResourceTest, EmptyItemHasNothingToRead) {
  CResourceReader reader;
  ASSERT_EQ(reader.open("Empty"), nullptr);
  EXPECT_EQ(reader.getMemoryPtr(), nullptr);
  char one;
  int32_t count = 1;
  ASSERT_EQ(reader.readAvail(&one, &count), nullptr);
  EXPECT_EQ(count, 0);
  CError* err = reader.skip(1);
  EXPECT_NE(err, nullptr);
  CError::release(err);
  EXPECT_EQ(reader.setPosition(0), nullptr);
}

TEST(ResourceReaderTest, UnopenedReaderFailsInsteadOfCrashing) {
  CResourceReader reader;
  EXPECT_EQ(reader.getMemoryPtr(), nullptr);
  char one;
  int32_t count = 1;
  int64_t value = 0;
  for (CError* err : {reader.read(&one, 1), reader.readAvail(&one, &count), reader.skip(1),
                      reader.getPosition(&value), reader.setPosition(0), reader.getSize(&value)}) {
    const std::string text = takeText(err);
    EXPECT_EQ(text.substr(0, text.find('\n')), "No resource has been opened for reading.");
  }
}

} // namespace
