#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataListener.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceRegistry.h"
#include "Core/CString.h"
#include "Core/CUTF8String.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/EmbeddedResourceRow.h"
#include "Core/FileTestSupport.h"
#include "Support/CLogCapture.h"
#include "Support/TestIdentity.h"

namespace {

using orv::CAppData;
using orv::CAppDataGlobal;
using orv::CAppDataGroup;
using orv::CAppDataLocal;
using orv::CByteArray;
using orv::CError;
using orv::CString;
using orv::CUpdateRecord;
using orv::test::contentOf;
using orv::test::messageOf;
using orv::test::narrow;
using orv::test::ScratchFolder;
using orv::test::writeContent;

// The stores of the test identity, below the config folder.
const std::string kMakerFolder = std::string("/") + orv::test::kTestMaker;
const std::string kGroupFolder = kMakerFolder + "/" + orv::test::kTestCategory;
const std::string kLocalFolder = kGroupFolder + "/" + orv::test::kTestProduct + "/";

std::string toString(const CByteArray& a) {
  return std::string(reinterpret_cast<const char*>(a.data()), size_t(a.length()));
}

CByteArray toBytes(const std::string& s) {
  CByteArray a;
  a.assign(s.data(), int32_t(s.size()));
  return a;
}

// A stream string: int32 count and the bytes.
std::string streamString(const std::string& text) {
  orv::CWriteSeqBuffer buffer;
  EXPECT_EQ(buffer.writeString(CString(text.c_str())), nullptr);
  CByteArray bytes;
  buffer.getData(bytes);
  return toString(bytes);
}

// One zlib block of that id, as the library writes it.
std::string block(const std::string& content, uint32_t id) {
  orv::CWriteSeqBuffer buffer;
  EXPECT_EQ(buffer.writeCompressedData(toBytes(content), id), nullptr);
  CByteArray bytes;
  buffer.getData(bytes);
  return toString(bytes);
}

// The test's embedded default: "AppDataLocal_uicolor-name" holding "Gray".
void registerDefaults() {
  static std::string blob;
  static orv::EmbeddedResourceRow rows[2];
  if (blob.empty()) {
    const std::string item = block(streamString("Gray"), CAppData::kStringBlockId);
    const uint32_t n = uint32_t(item.size());
    blob.assign(reinterpret_cast<const char*>(&n), 4);
    blob += item;
    rows[0] = {blob.data(), "AppDataLocal_uicolor-name"};
    rows[1] = {nullptr, ""};
  }
  orv::CResourceRegistry::registerTable(rows);
}

class EnvVar {
public:
  EnvVar(const char* name, const std::string& value) : mName(name) {
    if (const char* old = getenv(name))
      mOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }

private:
  const char* mName;
  std::optional<std::string> mOld;
};

std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..")
        names.insert(name);
    }
    closedir(dir);
  }
  return names;
}

// The error's message line as UTF-8; the error is released.
std::string messageUtf8(CError* err) {
  if (!err)
    return {};
  const std::string line = orv::CUTF8String(err->line(0)).data();
  CError::release(err);
  return line;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

int modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A folder that this process cannot write to while it lives; as root,
// permissions alone do not stop writes, so the effective user becomes
// nobody for the while.
class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(const std::string& path) : mPath(path) {
    EXPECT_EQ(chmod(path.c_str(), 0555), 0);
    if (geteuid() == 0) {
      EXPECT_EQ(seteuid(65534), 0);
      mDropped = true;
    }
  }
  ~ReadOnlyFolder() {
    if (mDropped) {
      EXPECT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(chmod(mPath.c_str(), 0755), 0);
  }

private:
  std::string mPath;
  bool mDropped = false;
};

// Counts the updates of one name and keeps the last record.
class CountingListener : public orv::CAppDataListener<void> {
public:
  void update(const CUpdateRecord* record) override {
    ++count;
    origin = record->origin;
    key = record->key;
    if (onUpdate)
      onUpdate();
  }
  std::atomic<int> count{0};
  const void* origin = nullptr;
  int64_t key = 0;
  std::function<void()> onUpdate;
};

class AppDataTest : public testing::Test {
protected:
  AppDataTest()
    : config(scratch.path + "/config"), home(scratch.path + "/home"),
      xdg("XDG_CONFIG_HOME", config), homeVar("HOME", home) {}

  void SetUp() override {
    registerDefaults();
    umask(022);
    // Reachable by the unprivileged user of ReadOnlyFolder.
    ASSERT_EQ(chmod(scratch.path.c_str(), 0755), 0);
  }

  std::string localFolder() const { return config + kLocalFolder; }
  std::string localFile(const std::string& name) const { return localFolder() + name; }

  // Writes a file into the local store's folder.
  void putLocal(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(std::system(("mkdir -p '" + localFolder() + "'").c_str()), 0);
    writeContent(localFile(name), bytes);
  }

  ScratchFolder scratch;
  std::string config;
  std::string home;
  EnvVar xdg;
  EnvVar homeVar;
};

// --- loading and saving

TEST_F(AppDataTest, UiColorNameComesFromTheDefaultThenFromTheSavedFile) {
  CAppDataLocal store;
  EXPECT_EQ(narrow(store.loadString("uicolor-name", "none")), "Gray");
  EXPECT_FALSE(exists(config + kMakerFolder));

  EXPECT_EQ(store.saveString("uicolor-name", "Blue", nullptr), nullptr);
  EXPECT_EQ(narrow(store.loadString("uicolor-name", "none")), "Blue");

  // One "dstr" block, mode 0644, in folders of mode 0755, and nothing else.
  const std::string file = localFile("uicolor-name");
  EXPECT_EQ(contentOf(file), block(streamString("Blue"), CAppData::kStringBlockId));
  EXPECT_EQ(modeOf(file), 0644);
  EXPECT_EQ(modeOf(localFolder()), 0755);
  EXPECT_EQ(modeOf(config + kMakerFolder), 0755);
  EXPECT_EQ(entriesOf(localFolder()), std::set<std::string>{"uicolor-name"});

  // Another process reads the file; this one keeps its cache.
  CAppDataLocal later;
  EXPECT_EQ(narrow(later.loadString("uicolor-name", "none")), "Blue");
  ASSERT_EQ(unlink(file.c_str()), 0);
  EXPECT_EQ(narrow(store.loadString("uicolor-name", "none")), "Blue");
}

TEST_F(AppDataTest, ReloadReadsTheFileAgain) {
  CAppDataLocal store;
  CByteArray out;
  ASSERT_EQ(store.save("ccmap", toBytes("one"), nullptr, CAppData::kDataBlockId), nullptr);
  putLocal("ccmap", block("two", CAppData::kDataBlockId));
  ASSERT_EQ(store.load("ccmap", out, CAppData::kDataBlockId, false), nullptr);
  EXPECT_EQ(toString(out), "one");
  ASSERT_EQ(store.load("ccmap", out, CAppData::kDataBlockId, true), nullptr);
  EXPECT_EQ(toString(out), "two");

  // Without any source, a reload keeps what was cached.
  ASSERT_EQ(unlink(localFile("ccmap").c_str()), 0);
  ASSERT_EQ(store.load("ccmap", out, CAppData::kDataBlockId, true), nullptr);
  EXPECT_EQ(toString(out), "two");
}

TEST_F(AppDataTest, AnotherBlockIdGivesNothingAndLeavesTheFile) {
  CAppDataLocal store;
  ASSERT_EQ(store.saveString("ui-scale", "1.5", nullptr), nullptr);
  const std::string before = contentOf(localFile("ui-scale"));
  CByteArray out = toBytes("stale");
  EXPECT_EQ(store.load("ui-scale", out, CAppData::kDataBlockId, false), nullptr);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(contentOf(localFile("ui-scale")), before);
}

TEST_F(AppDataTest, NoSourceGivesNothingAndStringsTheirDefault) {
  CAppDataLocal store;
  CByteArray out = toBytes("stale");
  EXPECT_EQ(store.load("ccmap", out, CAppData::kDataBlockId, false), nullptr);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(narrow(store.loadString("force-2ch", "false")), "false");
  // A stored empty string is a value, not a missing one.
  ASSERT_EQ(store.saveString("force-2ch", "", nullptr), nullptr);
  EXPECT_EQ(narrow(store.loadString("force-2ch", "false")), "");
}

TEST_F(AppDataTest, StringsLongerThanAStreamStringAreRefused) {
  CAppDataLocal store;
  const std::string longest(orv::CInputStream::kMaxStringBytes, 'x');
  ASSERT_EQ(store.saveString("last-check-date", longest.c_str(), nullptr), nullptr);
  CAppDataLocal fresh;
  EXPECT_EQ(narrow(fresh.loadString("last-check-date", "")), longest);

  CountingListener listener;
  const CString name("last-check-date");
  listener.setNotifier(&store, &name);
  const std::string tooLong = longest + "x";
  EXPECT_NE(messageOf(store.saveString(name, tooLong.c_str(), nullptr)).find("more than the 61440 bytes"),
            std::string::npos);
  EXPECT_EQ(listener.count, 0);
  EXPECT_EQ(narrow(store.loadString(name, "")), longest);
  EXPECT_EQ(narrow(CAppDataLocal().loadString(name, "")), longest);
}

TEST_F(AppDataTest, EachStoreHasItsFolderAndItsOwnIds) {
  CAppDataGlobal global;
  CAppDataGroup group;
  CAppDataLocal local;
  EXPECT_EQ(narrow(global.getSaveFolder()), config + kMakerFolder + "/");
  EXPECT_EQ(narrow(group.getSaveFolder()), config + kGroupFolder + "/");
  EXPECT_EQ(narrow(local.getSaveFolder()), localFolder());

  EXPECT_EQ(global.getDataId("b"), 1);
  EXPECT_EQ(global.getDataId("a"), 2);
  EXPECT_EQ(global.getDataId("b"), 1);
  EXPECT_EQ(local.getDataId("a"), 1);

  const CString name("winpos-settings");
  CountingListener inGlobal, inLocal;
  inGlobal.setNotifier(&global, &name);
  inLocal.setNotifier(&local, &name);
  ASSERT_EQ(local.saveString(name, "10 20", nullptr), nullptr);
  EXPECT_EQ(inGlobal.count, 0);
  EXPECT_EQ(inLocal.count, 1);
  EXPECT_TRUE(exists(localFile("winpos-settings")));
  EXPECT_FALSE(exists(config + kMakerFolder + "/winpos-settings"));
}

// --- notification

TEST_F(AppDataTest, SaveNotifiesTheListenersOfTheNameWithTheSender) {
  CAppDataLocal store;
  const CString name("ui-scale"), other("ccmap");
  CountingListener first, second, elsewhere;
  first.setNotifier(&store, &name);
  second.setNotifier(&store, &name);
  elsewhere.setNotifier(&store, &other);
  int a = 0, b = 0;
  ASSERT_EQ(store.saveString(name, "1.0", &a), nullptr);
  ASSERT_EQ(store.saveString(name, "2.0", &b), nullptr);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(second.count, 2);
  EXPECT_EQ(first.origin, &b);
  EXPECT_EQ(first.key, store.getDataId(name));
  EXPECT_EQ(elsewhere.count, 0);
  EXPECT_EQ(narrow(store.loadString(name, "")), "2.0");
}

TEST_F(AppDataTest, ListenersRunAfterTheStoreIsUnlocked) {
  CAppDataLocal store;
  const CString name("uicolor-name");
  CountingListener listener;
  listener.setNotifier(&store, &name);
  std::string seen;
  bool answered = false;
  listener.onUpdate = [&] {
    // Another thread gets into the store while the listener runs.
    auto reply = std::make_shared<std::promise<std::string>>();
    std::future<std::string> value = reply->get_future();
    std::thread([&store, reply] {
      reply->set_value(narrow(store.loadString("uicolor-name", "")));
    }).detach();
    answered = value.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (answered)
      seen = value.get();
  };
  ASSERT_EQ(store.saveString(name, "Blue", nullptr), nullptr);
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, "Blue");
}

// --- failures

TEST_F(AppDataTest, FailedSaveKeepsFileAndCacheAndTellsNobody) {
  CAppDataLocal store;
  const CString name("uicolor-name");
  ASSERT_EQ(store.saveString(name, "Blue", nullptr), nullptr);
  const std::string before = contentOf(localFile("uicolor-name"));
  CountingListener listener;
  listener.setNotifier(&store, &name);

  orv::test::CLogCapture capture;
  {
    ReadOnlyFolder readOnly(localFolder());
    CError* err = store.saveString(name, "Red", nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(orv::test::textOf(err).find("Unable to save the application data '" + localFile("uicolor-name")),
              std::string::npos);
  }
  EXPECT_TRUE(capture.contains("Unable to save the application data"));
  EXPECT_EQ(listener.count, 0);
  EXPECT_EQ(contentOf(localFile("uicolor-name")), before);
  EXPECT_EQ(entriesOf(localFolder()), std::set<std::string>{"uicolor-name"});
  EXPECT_EQ(narrow(store.loadString(name, "")), "Blue");
  CByteArray out;
  EXPECT_EQ(store.load(name, out, CAppData::kStringBlockId, true), nullptr);
  EXPECT_EQ(toString(out), streamString("Blue"));
}

TEST_F(AppDataTest, FolderCreationIsTriedAgainAtTheNextSave) {
  CAppDataLocal store;
  const CString name("ui-scale");
  CountingListener listener;
  listener.setNotifier(&store, &name);
  ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
  writeContent(config + kMakerFolder, "in the way");

  orv::test::CLogCapture capture;
  EXPECT_NE(messageOf(store.saveString(name, "2.0", nullptr)), "");
  EXPECT_TRUE(capture.contains("Unable to create the folder '" + localFolder() + "'"));
  EXPECT_EQ(listener.count, 0);
  EXPECT_EQ(narrow(store.loadString(name, "1.0")), "1.0"); // nothing cached

  ASSERT_EQ(unlink((config + kMakerFolder).c_str()), 0);
  EXPECT_EQ(store.saveString(name, "2.0", nullptr), nullptr);
  EXPECT_EQ(listener.count, 1);

  // A folder removed meanwhile is made again.
  ASSERT_GT(std::filesystem::remove_all(config + kMakerFolder), 0u);
  ASSERT_FALSE(exists(config + kMakerFolder));
  EXPECT_EQ(store.saveString(name, "3.0", nullptr), nullptr);
  EXPECT_TRUE(exists(localFile("ui-scale")));
}

TEST_F(AppDataTest, BadNamesAreRefused) {
  const std::string longName(CAppData::kMaxNameLength + 1, 'a');
  CString wide("x");
  wide.appendChar('y');
  wide.setCharAt(1, 0x263A);
  struct Case {
    const char* label;
    CString name;
  } const cases[] = {
      {"empty", CString()},
      {"leading dot", ".uicolor-name"},
      {"dot dot", ".."},
      {"folder", "a/b"},
      {"parent", "../uicolor-name"},
      {"backslash", "a\\b"},
      {"blank", "ui scale"},
      {"latin-1", "caf\xE9"},
      {"wide", wide},
      {"too long", longName.c_str()},
  };
  CAppDataLocal store;
  ASSERT_EQ(store.saveString("ui-scale", "1.0", nullptr), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CountingListener listener;
    listener.setNotifier(&store, &c.name);
    orv::test::CLogCapture capture;
    EXPECT_EQ(messageUtf8(store.saveString(c.name, "x", nullptr)).find("Invalid application data name"), 0u);
    EXPECT_TRUE(capture.contains("Invalid application data name"));
    EXPECT_EQ(listener.count, 0);
    CByteArray out = toBytes("stale");
    EXPECT_EQ(messageUtf8(store.load(c.name, out, CAppData::kStringBlockId, false)).find("Invalid"), 0u);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(narrow(store.loadString(c.name, "def")), "def");
  }
  EXPECT_EQ(entriesOf(localFolder()), std::set<std::string>{"ui-scale"});
  EXPECT_EQ(entriesOf(config + kGroupFolder), std::set<std::string>{orv::test::kTestProduct});

  // The longest name that fits, and every allowed character.
  const std::string longest(CAppData::kMaxNameLength, 'b');
  EXPECT_TRUE(CAppData::isValidName(longest.c_str()));
  EXPECT_TRUE(CAppData::isValidName("Az09._-"));
  EXPECT_TRUE(CAppData::isValidName("a.."));
}

TEST_F(AppDataTest, DamagedFileIsAnErrorAndStaysAsItIs) {
  const std::string good = block(streamString("Blue"), CAppData::kStringBlockId);
  auto flipped = [&](size_t at) {
    std::string s = good;
    s[at] = char(s[at] ^ 0x20);
    return s;
  };
  struct Case {
    const char* label;
    std::string bytes;
    const char* message; // in the error's text
  } const cases[] = {
      {"empty", "", "Premature end"},
      {"cut short", good.substr(0, good.size() - 3), ""},
      {"other id", block(streamString("Blue"), CAppData::kDataBlockId), "Invalid ID"},
      {"head checksum", flipped(9), "Invalid CRC"},
      {"stream byte", flipped(15), ""},
      {"trailer", flipped(good.size() - 1), ""},
      {"text", "Blue\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    putLocal("uicolor-name", c.bytes);
    CAppDataLocal store;
    CByteArray out = toBytes("stale");
    const std::string text = orv::test::textOf(store.load("uicolor-name", out, CAppData::kStringBlockId, false));
    EXPECT_NE(text.find("Unable to read the application data '" + localFile("uicolor-name") + "'"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_TRUE(out.isEmpty());
    // Not the embedded default either: the caller's default.
    EXPECT_EQ(narrow(store.loadString("uicolor-name", "caller")), "caller");
    EXPECT_EQ(contentOf(localFile("uicolor-name")), c.bytes);
  }
}

TEST_F(AppDataTest, DamagedFileOnReloadGivesTheCachedValue) {
  CAppDataLocal store;
  ASSERT_EQ(store.saveString("uicolor-name", "Blue", nullptr), nullptr);
  putLocal("uicolor-name", "damaged");
  CByteArray out;
  EXPECT_NE(messageOf(store.load("uicolor-name", out, CAppData::kStringBlockId, true)), "");
  EXPECT_EQ(toString(out), streamString("Blue"));
  EXPECT_EQ(contentOf(localFile("uicolor-name")), "damaged");
}

TEST_F(AppDataTest, KeepAsideRenamesTheFileLoadReadsAndForgetsTheItem) {
  CAppDataLocal store;
  CString kept;
  ASSERT_EQ(store.saveString("item", "first", nullptr), nullptr);
  const std::string firstBlock = contentOf(localFile("item"));
  ASSERT_EQ(store.keepAside("item", ".damaged", kept), nullptr);
  EXPECT_EQ(narrow(kept), localFile("item.damaged"));
  EXPECT_FALSE(std::filesystem::exists(localFile("item")));
  EXPECT_EQ(contentOf(localFile("item.damaged")), firstBlock);
  // The cached item went with the file.
  CByteArray out = toBytes("stale");
  ASSERT_EQ(store.load("item", out, CAppData::kStringBlockId, false), nullptr);
  EXPECT_TRUE(out.isEmpty());

  // The newest is kept.
  putLocal("item", "second");
  ASSERT_EQ(store.keepAside("item", ".damaged", kept), nullptr);
  EXPECT_EQ(contentOf(localFile("item.damaged")), "second");

  // No file: nothing to keep, and the cache is dropped all the same.
  ASSERT_EQ(store.saveString("item", "third", nullptr), nullptr);
  ASSERT_TRUE(std::filesystem::remove(localFile("item")));
  ASSERT_EQ(store.keepAside("item", ".damaged", kept), nullptr);
  EXPECT_EQ(narrow(kept), "");
  ASSERT_EQ(store.load("item", out, CAppData::kStringBlockId, false), nullptr);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(contentOf(localFile("item.damaged")), "second");

  // What is no file stays where it is.
  ASSERT_TRUE(std::filesystem::create_directory(localFile("item")));
  EXPECT_EQ(messageOf(store.keepAside("item", ".damaged", kept)),
            "The application data '" + localFile("item") + "' is not a file.");
  EXPECT_TRUE(std::filesystem::is_directory(localFile("item")));
  EXPECT_NE(messageOf(store.keepAside("../item", ".damaged", kept)), "");
}

TEST_F(AppDataTest, OversizedItemsAreRefusedBeforeTheyAreRead) {
  CAppDataLocal store;
  CByteArray out;
  // A file beyond the limit (sparse, so it costs nothing).
  putLocal("shared-banks", "");
  ASSERT_EQ(truncate(localFile("shared-banks").c_str(), CAppData::kMaxStoredBytes + 1), 0);
  EXPECT_NE(orv::test::textOf(store.load("shared-banks", out, CAppData::kListBlockId, false))
                .find("more than the 67108864 bytes allowed"),
            std::string::npos);

  // A small block that claims 1 GiB; its head checksum matches.
  std::string item = block("x", CAppData::kListBlockId);
  const uint8_t size[4] = {0, 0, 0, 0x40};
  item.replace(4, 4, reinterpret_cast<const char*>(size), 4);
  const uint32_t check = uint32_t(adler32(adler32(0, Z_NULL, 0), size, 4));
  item.replace(8, 4, reinterpret_cast<const char*>(&check), 4);
  putLocal("shared-banks", item);
  const std::string text = orv::test::textOf(store.load("shared-banks", out, CAppData::kListBlockId, false));
  EXPECT_NE(text.find("holds 1073741824 bytes"), std::string::npos) << text;
  EXPECT_TRUE(out.isEmpty());
}

TEST_F(AppDataTest, NothingIsReadFromTheWorkingFolder) {
  ScratchFolder work;
  writeContent(work.file("AppDataLocal_ccmap"), block("planted", CAppData::kDataBlockId));
  writeContent(work.file("ccmap"), block("planted", CAppData::kDataBlockId));
  orv::test::WorkingFolder cd(work.path);
  CAppDataLocal store;
  CByteArray out = toBytes("stale");
  EXPECT_EQ(store.load("ccmap", out, CAppData::kDataBlockId, false), nullptr);
  EXPECT_TRUE(out.isEmpty());
}

// --- the portable settings folder beside the bundle

class PortableTest : public AppDataTest {
protected:
  void SetUp() override {
    AppDataTest::SetUp();
    ASSERT_EQ(mkdir(plugins.c_str(), 0755), 0);
  }
  std::string plugins = scratch.path + "/plugins/";
  std::string settings = plugins + orv::test::kTestMaker + " Settings";
};

TEST_F(PortableTest, SavesGoIntoTheSettingsFolderAndLoadsTryItFirst) {
  ASSERT_EQ(mkdir(settings.c_str(), 0755), 0);
  CAppDataLocal store;
  store.setModuleFolder(plugins.c_str());
  CAppDataGlobal global;
  global.setModuleFolder(plugins.c_str());
  EXPECT_EQ(narrow(store.getSaveFolder()), settings + "/" + orv::test::kTestCategory + "/" + orv::test::kTestProduct + "/");
  EXPECT_EQ(narrow(global.getSaveFolder()), settings + "/");

  ASSERT_EQ(store.saveString("ui-scale", "2.0", nullptr), nullptr);
  EXPECT_TRUE(exists(settings + "/" + orv::test::kTestCategory + "/" + orv::test::kTestProduct + "/ui-scale"));
  EXPECT_FALSE(exists(localFile("ui-scale")));

  // The user's folder comes second, the folder beside the bundle third.
  putLocal("ui-scale", block(streamString("9.0"), CAppData::kStringBlockId));
  putLocal("last-check-date", block(streamString("user"), CAppData::kStringBlockId));
  ASSERT_EQ(mkdir((plugins + orv::test::kTestProduct).c_str(), 0755), 0);
  writeContent(plugins + orv::test::kTestProduct + "/last-check-date", block(streamString("bundle"), CAppData::kStringBlockId));
  writeContent(plugins + orv::test::kTestProduct + "/ccmap", block("bundle", CAppData::kDataBlockId));

  CAppDataLocal fresh;
  fresh.setModuleFolder(plugins.c_str());
  EXPECT_EQ(narrow(fresh.loadString("ui-scale", "")), "2.0");
  EXPECT_EQ(narrow(fresh.loadString("last-check-date", "")), "user");
  CByteArray out;
  EXPECT_EQ(fresh.load("ccmap", out, CAppData::kDataBlockId, false), nullptr);
  EXPECT_EQ(toString(out), "bundle");
  EXPECT_EQ(narrow(fresh.loadString("uicolor-name", "")), "Gray");
}

TEST_F(PortableTest, SettingsFolderOfOthersOrWritableByOthersIsIgnored) {
  struct Case {
    const char* label;
    mode_t mode;
    uid_t owner;
  } const cases[] = {
      {"group may write", 0775, geteuid()},
      {"others may write", 0757, geteuid()},
      {"another user's", 0755, 65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(mkdir(settings.c_str(), 0755), 0);
    ASSERT_EQ(chmod(settings.c_str(), c.mode), 0);
    if (c.owner != geteuid() && chown(settings.c_str(), c.owner, gid_t(-1)) != 0)
      GTEST_SKIP() << "cannot give the folder to another user";
    orv::test::CLogCapture capture;
    CAppDataLocal store;
    store.setModuleFolder(plugins.c_str());
    EXPECT_EQ(narrow(store.getSaveFolder()), localFolder());
    EXPECT_TRUE(capture.contains("Ignoring the settings folder '" + settings + "'"));
    ASSERT_EQ(store.saveString("ui-scale", "2.0", nullptr), nullptr);
    EXPECT_TRUE(exists(localFile("ui-scale")));
    EXPECT_TRUE(entriesOf(settings).empty());
    ASSERT_EQ(rmdir(settings.c_str()), 0);
  }
}

TEST_F(PortableTest, FolderBesideTheBundleWritableByOthersIsNotRead) {
  ASSERT_EQ(mkdir((plugins + orv::test::kTestProduct).c_str(), 0777), 0);
  ASSERT_EQ(chmod((plugins + orv::test::kTestProduct).c_str(), 0777), 0);
  writeContent(plugins + orv::test::kTestProduct + "/ccmap", block("planted", CAppData::kDataBlockId));
  CAppDataLocal store;
  store.setModuleFolder(plugins.c_str());
  CByteArray out;
  EXPECT_EQ(store.load("ccmap", out, CAppData::kDataBlockId, false), nullptr);
  EXPECT_TRUE(out.isEmpty());
}

// --- threads

TEST_F(AppDataTest, SavesAndLoadsFromSeveralThreads) {
  CAppDataLocal store;
  const CString name("ui-scale");
  CountingListener listener;
  listener.setNotifier(&store, &name);
  constexpr int kThreads = 4, kRounds = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const std::string value = std::to_string(t) + "." + std::to_string(i);
        if (CError* err = store.saveString(name, value.c_str(), nullptr)) {
          CError::release(err);
          ++failures;
        }
        const std::string seen = narrow(store.loadString(name, ""));
        if (seen.find('.') == std::string::npos)
          ++failures;
      }
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(listener.count, kThreads * kRounds);
  EXPECT_EQ(entriesOf(localFolder()), std::set<std::string>{"ui-scale"});
  CAppDataLocal fresh;
  EXPECT_EQ(fresh.loadString(name, ""), store.loadString(name, ""));
}

} // namespace
