#include "Core/CSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CProductIdentity.h"
#include "Core/CUTF8Path.h"
#include "Core/CUTF8String.h"
#include "Core/KeyValueList.h"
#include "Platform/CAlerts.h"
#include "Platform/CClipboard.h"

namespace orv {

namespace {

constinit CString gBundlePath{CString::ConstantInit{}};
constinit CString gModuleFolder{CString::ConstantInit{}};

// Its address names this module to dladdr.
const char gModuleAnchor = 0;

bool isSeparator(uint32_t c) noexcept { return c == '/' || c == '\\'; }

CString fromUTF8(const char* text) noexcept {
  CString s;
  s.setUTF8(text);
  return s;
}

// The index of the last "/" before the index before, or -1.
int32_t lastSlash(const CString& path, int32_t before) noexcept {
  for (int32_t i = before - 1; i >= 0; --i)
    if (path[i] == '/')
      return i;
  return -1;
}

// "<bundle>.vst3/Contents/<arch>/<file>" gives "<bundle>.vst3"; else empty.
CString bundleOfModule(const CString& modulePath) noexcept {
  const int32_t archEnd = lastSlash(modulePath, modulePath.length());
  const int32_t contentsEnd = archEnd > 0 ? lastSlash(modulePath, archEnd) : -1;
  const int32_t bundleEnd = contentsEnd > 0 ? lastSlash(modulePath, contentsEnd) : -1;
  if (bundleEnd <= 0 || archEnd - contentsEnd < 2)
    return CString();
  if (modulePath.mid(bundleEnd + 1, contentsEnd - bundleEnd - 1) != "Contents")
    return CString();
  const CString kSuffix(".vst3");
  if (bundleEnd < kSuffix.length() + 1 ||
      modulePath.mid(bundleEnd - kSuffix.length(), kSuffix.length()) != kSuffix ||
      modulePath[bundleEnd - kSuffix.length() - 1] == '/')
    return CString();
  return modulePath.mid(0, bundleEnd);
}

// An absolute folder from text with a trailing "/" (several made one).
CString folderWithSlash(const CString& folder) noexcept {
  int32_t n = folder.length();
  while (n > 0 && folder[n - 1] == '/')
    --n;
  CString result = folder.mid(0, n);
  result.appendChar('/');
  return result;
}

bool isAbsolute(const char* path) noexcept { return path != nullptr && path[0] == '/'; }

CString accountHome() noexcept {
  passwd entry;
  passwd* found = nullptr;
  char buffer[16384];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
    return CString();
  return isAbsolute(found->pw_dir) ? fromUTF8(found->pw_dir) : CString();
}

// Writes text to the log as UTF-8, one log line per line of text.
void logUTF8Lines(const CString& text) noexcept {
  const CUTF8String utf8(text);
  std::string line;
  const char* bytes = utf8.data();
  for (int32_t i = 0;; ++i) {
    if (i == utf8.byteLength() || bytes[i] == '\n') {
      log(line.c_str(), true);
      line.clear();
      if (i == utf8.byteLength())
        return;
    } else {
      line.push_back(bytes[i]);
    }
  }
}

int hexValue(uint32_t c) noexcept {
  if (c >= '0' && c <= '9')
    return int(c - '0');
  if (c >= 'a' && c <= 'f')
    return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return int(c - 'A' + 10);
  return -1;
}

// The entry kind as readdir gives it, asked of the file system when unknown.
unsigned char entryType(const dirent* entry, const CString& fullPath) noexcept {
  if (entry->d_type != DT_UNKNOWN)
    return entry->d_type;
  struct stat st;
  if (lstat(CUTF8Path(fullPath), &st) != 0)
    return DT_UNKNOWN;
  if (S_ISREG(st.st_mode))
    return DT_REG;
  if (S_ISDIR(st.st_mode))
    return DT_DIR;
  return DT_UNKNOWN;
}

} // namespace

const CMap<CString, CString>& CSystem::getBuildInfo() noexcept {
  static const CMap<CString, CString> info = [] {
    CMap<CString, CString> map;
    parseKeyValueList(map, kBuildInfoText);
    const char* bundleId = CProductIdentity::get().bundleId;
    if (bundleId[0] != 0)
      map[CString("_bundle-id")] = fromUTF8(bundleId);
    return map;
  }();
  return info;
}

// --- bundle

void CSystem::initBundlePaths() noexcept {
  if (const auto* id = getBuildInfo().find("_bundle-id")) {
    const CString path = getBundle(id->value);
    if (!path.isEmpty())
      gBundlePath = path;
  }
  if (gModuleFolder.isEmpty()) {
    const int32_t slash = lastSlash(gBundlePath, gBundlePath.length());
    if (slash >= 0)
      gModuleFolder = gBundlePath.mid(0, slash + 1);
  }
}

const CString& CSystem::getBundlePath() noexcept { return gBundlePath; }

const CString& CSystem::getModuleFolder() noexcept { return gModuleFolder; }

CString CSystem::getBundle(const CString& identifier) noexcept {
  const auto* own = getBuildInfo().find("_bundle-id");
  if (own == nullptr || identifier.isEmpty() || identifier != own->value)
    return CString();
  Dl_info info;
  if (dladdr(&gModuleAnchor, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0)
    return CString();
  char* real = realpath(info.dli_fname, nullptr);
  if (real == nullptr)
    return CString();
  const CString modulePath = fromUTF8(real);
  ::free(real);
  return bundleOfModule(modulePath);
}

// --- folders

CString CSystem::getUserPreferencesPath() noexcept { return getPreferencesPath(true); }

CString CSystem::getLocalPreferencesPath() noexcept { return getPreferencesPath(false); }

CString CSystem::getPreferencesPath(bool userDomain) noexcept {
  if (!userDomain) {
    const CString dirs = fromUTF8(getenv("XDG_CONFIG_DIRS"));
    CStringArray entries;
    dirs.split(entries, ':', true, true);
    for (const CString* entry : entries)
      if ((*entry)[0] == '/')
        return folderWithSlash(*entry);
    return CString("/etc/xdg/");
  }
  const char* configHome = getenv("XDG_CONFIG_HOME");
  if (isAbsolute(configHome))
    return folderWithSlash(fromUTF8(configHome));
  const char* home = getenv("HOME");
  CString base = isAbsolute(home) ? fromUTF8(home) : accountHome();
  if (base.isEmpty())
    return CString();
  return folderWithSlash(folderWithSlash(base) + ".config");
}

CString CSystem::getCurrentFolder() noexcept {
  char buffer[1025];
  if (getcwd(buffer, sizeof buffer) == nullptr)
    return CString();
  return folderWithSlash(fromUTF8(buffer));
}

bool CSystem::folderExists(const CString& path) noexcept {
  if (path.isEmpty())
    return true;
  DIR* dir = opendir(CUTF8Path(path));
  if (dir == nullptr)
    return false;
  closedir(dir);
  return true;
}

bool CSystem::createFolders(const CString& path) noexcept {
  if (path.isEmpty())
    return false;
  CString working;
  const int32_t n = path.length();
  int32_t i = 0;
  while (i < n) {
    if (isSeparator(path[i])) { // an empty segment
      working.appendChar('/');
      ++i;
      continue;
    }
    int32_t end = i;
    while (end < n && !isSeparator(path[end]))
      ++end;
    working.appendRange(path, i, end - i);
    const bool drive = path[end - 1] == ':';
    if (drive)
      working.appendChar('/');
    if (!folderExists(working)) {
      // A folder that appeared meanwhile is as good as one made here.
      if (mkdir(CUTF8Path(working), 0755) != 0 && !(errno == EEXIST && folderExists(working)))
        return false;
    }
    if (!drive)
      working.appendChar('/');
    i = end + 1;
  }
  return true;
}

bool CSystem::fileExists(const CString& path) noexcept {
  return path.isEmpty() || access(CUTF8Path(path), F_OK) == 0;
}

bool CSystem::getFileTime(const CString& path, int64_t& seconds) noexcept {
  struct stat st;
  if (stat(CUTF8Path(path), &st) != 0)
    return false;
  seconds = int64_t(st.st_mtime);
  return true;
}

bool CSystem::isFileOlder(const CString& a, const CString& b) noexcept {
  int64_t timeA = 0, timeB = 0;
  if (!getFileTime(a, timeA) || !getFileTime(b, timeB))
    return true;
  return timeA < timeB;
}

bool CSystem::deleteFile(const CString& path) noexcept { return unlink(CUTF8Path(path)) == 0; }

bool CSystem::deleteFolder(const CString& path) noexcept { return rmdir(CUTF8Path(path)) == 0; }

bool CSystem::renameFile(const CString& oldPath, const CString& newPath) noexcept {
  return rename(CUTF8Path(oldPath), CUTF8Path(newPath)) == 0;
}

CError* CSystem::collectFiles(const CString& folder, const CCollectOptions& options, CFileMap& files,
                              const CStringArray& includes, const CStringArray& excludes) noexcept {
  CString base(folder);
  if (base.isEmpty())
    base = "./";
  else if (!isSeparator(base[base.length() - 1]))
    base.appendChar('/');
  DIR* dir = opendir(CUTF8Path(base));
  if (dir == nullptr)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CSystem_collectFiles_FolderError Folder '%1' cannot be opened", base);
  CError* err = nullptr;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == 0 || entry->d_name[0] == '.')
      continue;
    const CString name = fromUTF8(entry->d_name);
    if (name.isEmpty())
      continue;
    const CString fullPath = base + name;
    const unsigned char type = entryType(entry, fullPath);
    if (type == DT_REG) {
      if (matchesFileFilters(name, includes, excludes)) {
        CFileEntry& file = files.findOrInsert(fullPath)->value;
        file.name = name;
        file.isFolder = false;
      }
    } else if (type == DT_DIR && options.recursive) {
      if (options.includeFolders) {
        CFileEntry& sub = files.findOrInsert(fullPath)->value;
        sub.name = name;
        sub.isFolder = true;
      }
      err = collectFiles(fullPath + "/", options, files, includes, excludes);
      if (err) {
        err = ORV_ERROR(err);
        break;
      }
    }
  }
  closedir(dir);
  return err;
}

bool CSystem::matchesFileFilters(const CString& name, const CStringArray& includes,
                                 const CStringArray& excludes) noexcept {
  const CString lower = name.toLower();
  for (const CString* pattern : excludes)
    if (lower.matchesWildcard(*pattern))
      return false;
  if (includes.count() == 0)
    return true;
  for (const CString* pattern : includes)
    if (lower.matchesWildcard(*pattern))
      return true;
  return false;
}

// --- path text

CString CSystem::getFileExt(const CString& fileName) noexcept {
  for (int32_t i = fileName.length() - 1; i >= 0; --i) {
    const uint32_t c = fileName[i];
    if (c == '.')
      return fileName.mid(i + 1).toLower();
    if (isSeparator(c))
      break;
  }
  return CString();
}

CString CSystem::normalizePath(const CString& path) noexcept {
  if (path.isEmpty())
    return CString();
  CString result;
  if (isSeparator(path[0])) {
    result = path;
  } else {
    result = getCurrentFolder();
    result += path;
  }
  result.replaceAll("\\", "/");
  const CString kDot("/./");
  const CString kDotDot("/../");
  for (int32_t at; (at = result.find(kDot)) >= 0;)
    result.replaceRange(at, 3, "/");
  for (int32_t at; (at = result.find(kDotDot)) >= 0;) {
    if (at == 0) {
      result.replaceRange(0, 4, "/");
      continue;
    }
    // The "/" before the segment stays; without one (a relative path when
    // the working folder is unknown) the leading segment goes.
    const int32_t slash = lastSlash(result, at);
    result.replaceRange(slash + 1, at + 4 - (slash + 1), "");
  }
  return result;
}

void CSystem::cleanPath(CString& path, bool trailingSeparator) noexcept {
  CString out;
  bool separatorWritten = false;
  bool afterSeparator = false;
  int32_t colon = -1;
  for (int32_t i = 0; i < path.length(); ++i) {
    const uint32_t c = path[i];
    if (!separatorWritten && (c == ' ' || c == '\t'))
      continue;
    if (isSeparator(c)) {
      if (!afterSeparator)
        out.appendChar('/');
      separatorWritten = afterSeparator = true;
      continue;
    }
    afterSeparator = false;
    if (c == ':')
      colon = out.length();
    out.appendRange(path, i, 1);
  }
  if (out.isEmpty()) {
    out = "/";
  } else if (colon >= 0) {
    if (colon == out.length() - 1)
      out.appendChar('/');
    else if (out[colon + 1] != '/')
      out.replaceRange(colon + 1, 0, "/");
  } else if (out[0] != '/') {
    out.replaceRange(0, 0, "/");
  }
  if (trailingSeparator && out[out.length() - 1] != '/')
    out.appendChar('/');
  path = out;
}

bool CSystem::parseUUID(const CString& text, uint8_t* uuid) noexcept {
  if (uuid == nullptr)
    return false;
  for (int32_t i = 0; i < 16; ++i)
    uuid[i] = 0;
  if (text.length() < 36)
    return false;
  int32_t digit = 0;
  for (int32_t pos = 0; pos < 36; ++pos) {
    if (pos == 8 || pos == 13 || pos == 18 || pos == 23)
      continue;
    const int value = hexValue(text[pos]);
    if (value < 0)
      return false;
    uuid[digit / 2] |= uint8_t(digit % 2 == 0 ? value << 4 : value);
    ++digit;
  }
  return true;
}

// --- clipboard

void CSystem::getClipboardText(CString& out) noexcept {
  out = emptyString;
  std::string bytes;
  plat::CClipboard::Encoding encoding = plat::CClipboard::Encoding::kUTF8;
  if (!plat::CClipboard::backend().readText(bytes, encoding) || bytes.empty() ||
      bytes.size() > size_t(kMaxClipboardBytes))
    return;
  const int32_t n = int32_t(bytes.size());
  if (encoding == plat::CClipboard::Encoding::kUTF8) {
    out.setUTF8(bytes.data(), n);
    return;
  }
  CString latin1;
  latin1.setLength(n, false);
  std::memcpy(latin1.narrowBuffer(), bytes.data(), size_t(n));
  out = latin1;
}

void CSystem::setClipboardText(const CString& text) noexcept {
  const CUTF8String utf8(text);
  plat::CClipboard::backend().writeText(utf8.data(), size_t(utf8.byteLength()));
}

// --- alerts and errors

void CSystem::showNotice(const CString& title, const CString& text, int32_t kind) noexcept {
  const char* level = kind == 0 ? "Note: " : kind == 1 ? "Caution: " : "Notice: ";
  CLog::lock();
  logUTF8Lines(CString(level, title));
  logUTF8Lines(text);
  CLog::unlock();
}

bool CSystem::showConfirmation(const CString& title, const CString& text,
                               const CString& defaultButton, const CString& otherButton) noexcept {
  const plat::CAlerts::Answer answer = plat::CAlerts::answer();
  const bool pressedDefault = answer == plat::CAlerts::Answer::kDefault;
  CLog::lock();
  logUTF8Lines(CString("Confirmation: ", title));
  logUTF8Lines(text);
  if (answer == plat::CAlerts::Answer::kNone)
    logUTF8Lines(CString("Unanswered, taken as: ", otherButton));
  else
    logUTF8Lines(CString("Answer: ", pressedDefault ? defaultButton : otherButton));
  CLog::unlock();
  return pressedDefault;
}

void CSystem::showErrorMessage(CError* error) noexcept {
  // No report window is shown here: the texts it would hold ("Application
  // Message" and the error's lines) reach the user only through the log.
  logAndRelease(error);
}

void CSystem::printError(CError* error) noexcept {
  if (error == nullptr)
    return;
  if (error->lineCount() > 0 && !error->line(0).isEmpty())
    error->print();
  CError::release(error); // printed: the user has seen it
}

CString CSystem::getErrorText(CError* error) noexcept {
  CString text;
  CError::takeText(error, text, true);
  return text;
}

} // namespace orv
