#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "Core/CError.h"
#include "Core/CSystem.h"
#include "Core/CUTF8Path.h"
#include "Core/FileTestSupport.h"
#include "Platform/CAlerts.h"
#include "Platform/CClipboard.h"
#include "Support/CLogCapture.h"

namespace {

using orv::CString;
using orv::CStringArray;
using orv::CSystem;
using orv::test::CLogCapture;
using orv::test::ScratchFolder;
using orv::test::WorkingFolder;
using testing::ElementsAre;

CString u8(const std::string& text) {
  CString s;
  s.setUTF8(text.c_str());
  return s;
}

std::string str(const CString& text) {
  const orv::CUTF8String utf8(text);
  return std::string(utf8.data(), size_t(utf8.byteLength()));
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string realPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

// Sets or unsets an environment variable until the end of the scope.
class EnvVar {
public:
  EnvVar(const char* name, const char* value) : mName(name) {
    if (const char* old = getenv(name))
      mOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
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

// --- path text

TEST(CSystemPathText, FileExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"Bank.CBF", "cbf"}, {"Bank", ""},           {"Bank.", ""},         {"a.tar.GZ", "gz"},
      {".hidden", "hidden"}, {"dir.v2/Bank", ""}, {"dir.v2\\Bank", ""}, {"", ""},
  };
  for (const auto& [name, ext] : cases)
    EXPECT_EQ(str(CSystem::getFileExt(name)), ext) << name;
}

TEST(CSystemPathText, NormalizePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b/../c", "/a/c"},    {"/../x", "/x"},          {"\\a\\b\\..\\c", "/a/c"},
      {"/a/b/../../../x", "/x"},  {"/a/././b", "/a/b"},     {"/a/b/", "/a/b/"},
      {"//../x", "/x"},           {"", ""},
  };
  for (const auto& [path, normal] : cases)
    EXPECT_EQ(str(CSystem::normalizePath(path)), normal) << path;
}

TEST(CSystemPathText, NormalizeRelativePathStartsAtTheWorkingFolder) {
  ScratchFolder scratch;
  WorkingFolder working(scratch.path);
  const std::string cwd = realPath(scratch.path);
  EXPECT_EQ(str(CSystem::getCurrentFolder()), cwd + "/");
  EXPECT_EQ(str(CSystem::normalizePath("x/./y/../z")), cwd + "/x/z");
  EXPECT_EQ(str(CSystem::normalizePath("../q")), cwd.substr(0, cwd.rfind('/')) + "/q");
}

TEST(CSystemPathText, CleanPath) {
  struct Case {
    const char* path;
    bool trailing;
    const char* clean;
  };
  const Case cases[] = {
      {"", false, "/"},         {"", true, "/"},             {"a//b\\\\c", false, "/a/b/c"},
      {"a/b", true, "/a/b/"},   {"/a/b/", true, "/a/b/"},    {"/x//", false, "/x/"},
      {"  a b/c d", false, "/ab/c d"}, {"C:", false, "C:/"}, {"C:x\\y", false, "C:/x/y"},
      {"C:/x", true, "C:/x/"},
  };
  for (const Case& c : cases) {
    CString path(c.path);
    CSystem::cleanPath(path, c.trailing);
    EXPECT_EQ(str(path), c.clean) << '"' << c.path << "\" trailing " << c.trailing;
  }
  CString wide = u8("\\Grüße\\€");
  CSystem::cleanPath(wide, true);
  EXPECT_EQ(str(wide), "/Grüße/€/");
}

TEST(CSystemPathText, ParseUUID) {
  uint8_t bytes[16];
  std::memset(bytes, 0xFF, sizeof bytes);
  ASSERT_TRUE(CSystem::parseUUID("01234567-89AB-CDEF-0123-456789abcdef", bytes));
  EXPECT_THAT(bytes, ElementsAre(0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45,
                                 0x67, 0x89, 0xAB, 0xCD, 0xEF));

  // Separator positions are not examined, nor anything after the 36th character.
  EXPECT_TRUE(CSystem::parseUUID("01234567x89ab{cdef}0123 456789abcdefTAIL", bytes));
  EXPECT_EQ(bytes[15], 0xEF);

  std::memset(bytes, 0xFF, sizeof bytes);
  EXPECT_FALSE(CSystem::parseUUID("01234567-89AB-CDEF-0123-456789abcde", bytes)); // 35
  EXPECT_THAT(bytes, testing::Each(0));

  std::memset(bytes, 0xFF, sizeof bytes);
  EXPECT_FALSE(CSystem::parseUUID("01234567-89ab-gdef-0123-456789abcdef", bytes));
  EXPECT_THAT(bytes, ElementsAre(0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));

  EXPECT_FALSE(CSystem::parseUUID(u8("0123456€-89ab-cdef-0123-456789abcdef"), bytes));
  EXPECT_FALSE(CSystem::parseUUID("01234567-89AB-CDEF-0123-456789abcdef", nullptr));
}

TEST(CSystemPathText, UTF8PathWritesSlashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\\b\\c", "a/b/c"},
      {"\\Grüße\\€\\😀", "/Grüße/€/😀"},
      {"C:\\" + std::string(100, 'x') + "\\y", "C:/" + std::string(100, 'x') + "/y"},
  };
  for (const auto& [path, expected] : cases) {
    const orv::CUTF8Path utf8(u8(path));
    EXPECT_EQ(std::string(utf8.data()), expected);
    EXPECT_EQ(utf8.byteLength(), int32_t(expected.size()));
  }
  // Latin-1 text of an 8-bit string is encoded; a surrogate code is dropped.
  EXPECT_STREQ(orv::CUTF8Path(CString("\xE9\\x")).data(), "\xC3\xA9/x");
  const uint32_t codes[] = {'a', 0xD800, '\\', 'b', 0};
  CString wide;
  wide.setWide(codes);
  EXPECT_STREQ(orv::CUTF8Path(wide).data(), "a/b");
}

// --- folders and files

class CSystemFiles : public testing::Test {
protected:
  void mkdirs(const std::string& relative) {
    ASSERT_EQ(std::system(("mkdir -p '" + scratch.file(relative) + "'").c_str()), 0);
  }
  void touch(const std::string& relative) { orv::test::writeContent(scratch.file(relative), "x"); }

  ScratchFolder scratch;
};

TEST_F(CSystemFiles, EmptyPathsExist) {
  EXPECT_TRUE(CSystem::folderExists(""));
  EXPECT_TRUE(CSystem::fileExists(""));
  EXPECT_FALSE(CSystem::folderExists(u8(scratch.file("none"))));
  EXPECT_FALSE(CSystem::fileExists(u8(scratch.file("none"))));
  touch("f");
  EXPECT_FALSE(CSystem::folderExists(u8(scratch.file("f"))));
  EXPECT_TRUE(CSystem::fileExists(u8(scratch.file("f"))));
  EXPECT_TRUE(CSystem::folderExists(u8(scratch.path)));
}

TEST_F(CSystemFiles, CreateFoldersMakesEachMissingFolderWithMode0755) {
  mkdirs("a");
  const mode_t oldMask = umask(0);
  const bool made = CSystem::createFolders(u8(scratch.file("a/b/c/")));
  umask(oldMask);
  ASSERT_TRUE(made);
  for (const char* folder : {"a/b", "a/b/c"}) {
    struct stat st;
    ASSERT_EQ(stat(scratch.file(folder).c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
  }
  EXPECT_TRUE(CSystem::createFolders(u8(scratch.file("a/b/c")))); // all there already
}

TEST_F(CSystemFiles, CreateFoldersSeparatorsAndRelativePaths) {
  std::string backslashed = scratch.file("x/y");
  for (char& c : backslashed)
    if (c == '/')
      c = '\\';
  EXPECT_TRUE(CSystem::createFolders(u8(backslashed)));
  EXPECT_TRUE(isFolder(scratch.file("x/y")));

  EXPECT_TRUE(CSystem::createFolders(u8(scratch.path + "//p//q")));
  EXPECT_TRUE(isFolder(scratch.file("p/q")));

  WorkingFolder working(scratch.path);
  EXPECT_TRUE(CSystem::createFolders("r1/r2"));
  EXPECT_TRUE(isFolder(scratch.file("r1/r2")));
}

TEST_F(CSystemFiles, CreateFoldersFailures) {
  EXPECT_FALSE(CSystem::createFolders(""));
  mkdirs("a");
  touch("a/b");
  EXPECT_FALSE(CSystem::createFolders(u8(scratch.file("a/b/c/"))));
  EXPECT_FALSE(CSystem::fileExists(u8(scratch.file("a/b/c"))));
  EXPECT_FALSE(isFolder(scratch.file("a/b")));
}

TEST_F(CSystemFiles, TimesRenameAndDelete) {
  touch("old");
  touch("new");
  const timeval past[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimes(scratch.file("old").c_str(), past), 0);
  int64_t seconds = 0;
  ASSERT_TRUE(CSystem::getFileTime(u8(scratch.file("old")), seconds));
  EXPECT_EQ(seconds, 1000000);
  EXPECT_FALSE(CSystem::getFileTime(u8(scratch.file("none")), seconds));

  EXPECT_TRUE(CSystem::isFileOlder(u8(scratch.file("old")), u8(scratch.file("new"))));
  EXPECT_FALSE(CSystem::isFileOlder(u8(scratch.file("new")), u8(scratch.file("old"))));
  EXPECT_FALSE(CSystem::isFileOlder(u8(scratch.file("new")), u8(scratch.file("new"))));
  EXPECT_TRUE(CSystem::isFileOlder(u8(scratch.file("none")), u8(scratch.file("old"))));
  EXPECT_TRUE(CSystem::isFileOlder(u8(scratch.file("new")), u8(scratch.file("none"))));

  EXPECT_TRUE(CSystem::renameFile(u8(scratch.file("old")), u8(scratch.file("moved"))));
  EXPECT_FALSE(CSystem::fileExists(u8(scratch.file("old"))));
  EXPECT_FALSE(CSystem::renameFile(u8(scratch.file("old")), u8(scratch.file("again"))));

  mkdirs("d");
  touch("d/f");
  EXPECT_FALSE(CSystem::deleteFile(u8(scratch.file("d"))));   // a folder
  EXPECT_FALSE(CSystem::deleteFolder(u8(scratch.file("d")))); // not empty
  EXPECT_TRUE(CSystem::deleteFile(u8(scratch.file("d/f"))));
  EXPECT_TRUE(CSystem::deleteFolder(u8(scratch.file("d"))));
  EXPECT_FALSE(CSystem::fileExists(u8(scratch.file("d"))));
}

// --- file listing

class CSystemCollect : public CSystemFiles {
protected:
  void SetUp() override {
    mkdirs("sub/.hid");
    for (const char* f : {"a.txt", "B.TXT", "c.bin", ".hidden", "sub/d.txt", "sub/.hid/e.txt"})
      touch(f);
    ASSERT_EQ(symlink("a.txt", scratch.file("link.txt").c_str()), 0);
    ASSERT_EQ(symlink("sub", scratch.file("linkdir").c_str()), 0);
  }
  // Key relative to the scratch folder -> "name" or "name/" for a folder.
  std::map<std::string, std::string> listing(const CString& folder, bool recursive,
                                             bool includeFolders, const CStringArray& includes,
                                             const CStringArray& excludes,
                                             const std::string& prefix) {
    CSystem::CFileMap files;
    orv::CError* err =
        CSystem::collectFiles(folder, {.recursive = recursive, .includeFolders = includeFolders}, files, includes,
                              excludes);
    EXPECT_EQ(err, nullptr) << orv::test::textOf(err);
    std::map<std::string, std::string> result;
    for (const auto& node : files) {
      std::string key = str(node.key);
      EXPECT_EQ(key.rfind(prefix, 0), 0u) << key;
      result[key.substr(prefix.size())] = str(node.value.name) + (node.value.isFolder ? "/" : "");
    }
    return result;
  }
  std::map<std::string, std::string> listing(bool recursive, bool includeFolders,
                                             const CStringArray& includes = {},
                                             const CStringArray& excludes = {}) {
    return listing(u8(scratch.path), recursive, includeFolders, includes, excludes,
                   scratch.path + "/");
  }
};

TEST_F(CSystemCollect, WithoutRecursionNoSubfolder) {
  using M = std::map<std::string, std::string>;
  const M top = {{"a.txt", "a.txt"}, {"B.TXT", "B.TXT"}, {"c.bin", "c.bin"}};
  EXPECT_EQ(listing(false, false), top);
  EXPECT_EQ(listing(false, true), top);
}

TEST_F(CSystemCollect, RecursionFiltersAndFolders) {
  using M = std::map<std::string, std::string>;
  CStringArray txt;
  txt.add("*.txt");
  EXPECT_EQ(listing(true, false, txt),
            (M{{"a.txt", "a.txt"}, {"B.TXT", "B.TXT"}, {"sub/d.txt", "d.txt"}}));

  CStringArray excludeB;
  excludeB.add("b*");
  EXPECT_EQ(listing(true, true, {}, excludeB),
            (M{{"a.txt", "a.txt"}, {"c.bin", "c.bin"}, {"sub", "sub/"}, {"sub/d.txt", "d.txt"}}));

  // An exclude wins over an include; folders are not filtered.
  CStringArray excludeA;
  excludeA.add("a.*");
  EXPECT_EQ(listing(true, true, txt, excludeA),
            (M{{"B.TXT", "B.TXT"}, {"sub", "sub/"}, {"sub/d.txt", "d.txt"}}));
}

TEST_F(CSystemCollect, FolderForms) {
  using M = std::map<std::string, std::string>;
  const M top = {{"a.txt", "a.txt"}, {"B.TXT", "B.TXT"}, {"c.bin", "c.bin"}};
  EXPECT_EQ(listing(u8(scratch.path + "/"), false, false, {}, {}, scratch.path + "/"), top);
  WorkingFolder working(scratch.path);
  EXPECT_EQ(listing("", false, false, {}, {}, "./"), top);
  EXPECT_EQ(listing("sub", false, false, {}, {}, "sub/"), (M{{"d.txt", "d.txt"}}));
}

TEST_F(CSystemCollect, MissingFolderIsAnError) {
  CSystem::CFileMap files;
  orv::CError* err = CSystem::collectFiles(u8(scratch.file("none")), {.recursive = true, .includeFolders = true}, files, {}, {});
  ASSERT_NE(err, nullptr);
  ASSERT_EQ(err->lineCount(), 2);
  EXPECT_EQ(str(err->line(0)), "Folder '" + scratch.file("none") + "/' cannot be opened");
  EXPECT_THAT(str(err->line(1)), testing::StartsWith("Sources/Core/CSystem("));
  orv::CError::release(err);
  EXPECT_EQ(files.count(), 0);
}

// --- preferences folders

TEST(CSystemPreferences, UserFolderRules) {
  const passwd* account = getpwuid(getuid());
  std::string accountHome = account && account->pw_dir[0] == '/' ? account->pw_dir : "";
  while (!accountHome.empty() && accountHome.back() == '/')
    accountHome.pop_back();
  const std::string accountConfig = account ? accountHome + "/.config/" : "";

  struct Case {
    const char* configHome;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/cfg", "/h", "/x/cfg/"},
      {"/x/cfg//", "/h", "/x/cfg/"},
      {"rel/cfg", "/h", "/h/.config/"},
      {"", "/h/", "/h/.config/"},
      {nullptr, "/h", "/h/.config/"},
      {nullptr, "/home/Jürgen", "/home/Jürgen/.config/"},
      {nullptr, nullptr, accountConfig},
      {nullptr, "relative", accountConfig},
  };
  for (const Case& c : cases) {
    EnvVar configHome("XDG_CONFIG_HOME", c.configHome);
    EnvVar home("HOME", c.home);
    const std::string where = std::string("XDG_CONFIG_HOME=") +
                              (c.configHome ? c.configHome : "(unset)") +
                              " HOME=" + (c.home ? c.home : "(unset)");
    EXPECT_EQ(str(CSystem::getUserPreferencesPath()), c.expected) << where;
    EXPECT_EQ(str(CSystem::getPreferencesPath(true)), c.expected) << where;
  }
}

TEST(CSystemPreferences, LocalFolder) {
  {
    EnvVar dirs("XDG_CONFIG_DIRS", nullptr);
    EXPECT_EQ(str(CSystem::getLocalPreferencesPath()), "/etc/xdg/");
  }
  EnvVar dirs("XDG_CONFIG_DIRS", "rel::/etc/a/:/b");
  EXPECT_EQ(str(CSystem::getLocalPreferencesPath()), "/etc/a/");
  EXPECT_EQ(str(CSystem::getPreferencesPath(false)), "/etc/a/");
}

// --- bundle and build information

TEST(CSystemBundle, BuildInformation) {
  const auto& info = CSystem::getBuildInfo();
  std::map<std::string, std::string> pairs;
  for (const auto& node : info)
    pairs[str(node.key)] = str(node.value);
  EXPECT_EQ(pairs.size(), 5u);
  EXPECT_EQ(pairs["_build-arch-list"], "x86_64");
  EXPECT_EQ(pairs["_build-plat"], "gcc-linux64");
  EXPECT_EQ(pairs["_is-release-version"], "true");
  EXPECT_EQ(pairs["_plugin-format"], "VST3");
  EXPECT_THAT(pairs["_bundle-id"], testing::MatchesRegex("[a-z]+\\.[a-z]+\\..+"));
}

TEST(CSystemBundle, ProgramOutsideABundleHasNoBundlePaths) {
  CSystem::initBundlePaths();
  EXPECT_TRUE(CSystem::getBundlePath().isEmpty());
  EXPECT_TRUE(CSystem::getModuleFolder().isEmpty());
  EXPECT_TRUE(CSystem::getBundle("com.example.other").isEmpty());
  EXPECT_TRUE(CSystem::getBundle("").isEmpty());
}

using BundlePathsFn = void (*)(char*, char*, size_t);

// Loads a copy of the test module and asks it for its bundle paths.
std::pair<std::string, std::string> bundlePathsOf(const std::string& modulePath) {
  void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << dlerror();
  if (!module)
    return {};
  auto fn = reinterpret_cast<BundlePathsFn>(dlsym(module, "orvTestBundlePaths"));
  EXPECT_NE(fn, nullptr);
  if (!fn)
    return {};
  char bundle[4096], folder[4096];
  fn(bundle, folder, sizeof bundle);
  return {bundle, folder};
}

TEST(CSystemBundle, ModuleInsideAVst3Bundle) {
  // Loaded through a link: the paths are the real ones.
  ScratchFolder scratch;
  ASSERT_EQ(symlink(ORV_TEST_MODULE_ROOT, scratch.file("link").c_str()), 0);
  const std::string module = scratch.file("link/T.vst3/Contents/x86_64-linux/T.so");
  ASSERT_EQ(realPath(module), realPath(ORV_TEST_BUNDLE_MODULE));

  const std::string root = realPath(ORV_TEST_MODULE_ROOT);
  const auto [bundle, folder] = bundlePathsOf(module);
  EXPECT_EQ(bundle, root + "/T.vst3");
  EXPECT_EQ(folder, root + "/");
}

TEST(CSystemBundle, ModuleOutsideABundle) {
  const auto [bundle, folder] = bundlePathsOf(ORV_TEST_PLAIN_MODULE);
  EXPECT_EQ(bundle, "");
  EXPECT_EQ(folder, "");
}

// --- clipboard

class FakeClipboard : public orv::plat::CClipboard::IBackend {
public:
  bool readText(std::string& out, orv::plat::CClipboard::Encoding& encoding) override {
    out = bytes;
    encoding = this->encoding;
    return readable;
  }
  bool writeText(const char* utf8, size_t size) override {
    written.assign(utf8, size);
    return true;
  }

  std::string bytes;
  orv::plat::CClipboard::Encoding encoding = orv::plat::CClipboard::Encoding::kUTF8;
  bool readable = true;
  std::string written;
};

class CSystemClipboard : public testing::Test {
protected:
  void TearDown() override {
    orv::plat::CClipboard::setBackend(nullptr);
    orv::plat::CClipboard::clearHeadless();
  }
  std::string read() {
    CString out("previous content");
    CSystem::getClipboardText(out);
    return str(out);
  }
};

TEST_F(CSystemClipboard, HeadlessRoundTrip) {
  orv::plat::CClipboard::clearHeadless();
  EXPECT_EQ(read(), "");
  CSystem::setClipboardText(u8("Grüße ✓ 😀"));
  CString out;
  CSystem::getClipboardText(out);
  EXPECT_TRUE(out.isWide());
  EXPECT_EQ(str(out), "Grüße ✓ 😀");
  CSystem::setClipboardText("");
  EXPECT_EQ(read(), "");
}

TEST_F(CSystemClipboard, BackendTexts) {
  FakeClipboard fake;
  orv::plat::CClipboard::setBackend(&fake);

  CSystem::setClipboardText(u8("é€"));
  EXPECT_EQ(fake.written, "\xC3\xA9\xE2\x82\xAC");

  fake.bytes = "caf\xC3\xA9";
  EXPECT_EQ(read(), "café");

  fake.encoding = orv::plat::CClipboard::Encoding::kLatin1;
  fake.bytes = "\xE9t\xE9";
  CString latin1;
  CSystem::getClipboardText(latin1);
  EXPECT_FALSE(latin1.isWide());
  EXPECT_EQ(str(latin1), "été");

  fake.readable = false;
  EXPECT_EQ(read(), "");

  fake.readable = true;
  fake.encoding = orv::plat::CClipboard::Encoding::kUTF8;
  fake.bytes.assign(size_t(CSystem::kMaxClipboardBytes) + 1, 'x');
  EXPECT_EQ(read(), "");
}

// --- alerts and errors

class CSystemAlerts : public testing::Test {
protected:
  void TearDown() override { orv::plat::CAlerts::setAnswer(orv::plat::CAlerts::Answer::kNone); }
  CLogCapture capture;
};

TEST_F(CSystemAlerts, NoticesGoToTheLog) {
  CSystem::showNotice("Title", u8("Line one\nLine twö"), 0);
  CSystem::showNotice("Careful", "Text", 1);
  CSystem::showNotice("Plain", "Text", 2);
  EXPECT_THAT(capture.lines(), ElementsAre("Note: Title", "Line one", "Line twö", "Caution: Careful",
                                           "Text", "Notice: Plain", "Text"));
}

TEST_F(CSystemAlerts, ConfirmationTakesTheInjectedAnswer) {
  using Answer = orv::plat::CAlerts::Answer;
  struct Case {
    Answer answer;
    bool result;
    const char* logged;
  };
  const Case cases[] = {
      {Answer::kNone, false, "Unanswered, taken as: Keep"},
      {Answer::kDefault, true, "Answer: Replace"},
      {Answer::kOther, false, "Answer: Keep"},
  };
  for (const Case& c : cases) {
    orv::plat::CAlerts::setAnswer(c.answer);
    capture.clear();
    EXPECT_EQ(CSystem::showConfirmation("Replace?", "The file exists.", "Replace", "Keep"), c.result);
    EXPECT_THAT(capture.lines(), ElementsAre("Confirmation: Replace?", "The file exists.", c.logged));
  }
}

TEST_F(CSystemAlerts, ErrorMessageIsLoggedAndDestroyed) {
  orv::CError* err = ORV_ERROR(nullptr, orv::emptyString, "Start-up failed: %1", "no data");
  err = ORV_ERROR(err, CString("plugin"));
  CSystem::showErrorMessage(err); // the sanitizer build reports a leak if it is kept
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Start-up failed: no data");
  EXPECT_THAT(lines[1], testing::StartsWith("Tests/Core/CSystemTest("));
  EXPECT_THAT(lines[2], testing::EndsWith(" // plugin"));

  capture.clear();
  CSystem::showErrorMessage(nullptr);
  EXPECT_EQ(capture.count(), 0u);
}

TEST_F(CSystemAlerts, ErrorTextAndPrinting) {
  EXPECT_EQ(str(CSystem::getErrorText(nullptr)), "");
  orv::CError* err = ORV_ERROR(nullptr, orv::emptyString, "Broken");
  const std::string text = str(CSystem::getErrorText(err));
  EXPECT_THAT(text, testing::MatchesRegex("Broken\nTests/Core/CSystemTest\\( [0-9]+ \\)\n"));

  testing::internal::CaptureStdout();
  CSystem::printError(ORV_ERROR(nullptr, orv::emptyString, u8("Kaputt: ü")));
  CSystem::printError(nullptr);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_THAT(printed, testing::StartsWith("\nKaputt: ü\nTests/Core/CSystemTest("));
}

} // namespace
