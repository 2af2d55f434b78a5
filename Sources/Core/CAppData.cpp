#include "Core/CAppData.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CInputStream.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceRegistry.h"
#include "Core/CSystem.h"
#include "Core/CUTF8Path.h"
#include "Core/CUpdateRecord.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

using CLock = std::lock_guard<plat::CRecursiveMutex>;

// Numbers the temporary files of saves within the process.
std::atomic<uint32_t> gTempCounter{0};

bool isAbsolute(const CString& path) noexcept {
  return path.length() > 0 && path[0] == '/';
}

uint32_t getU32(const uint8_t* p) noexcept {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A folder of this user (or, with rootMayOwn, of root) that nobody else can
// write to.
bool isPrivateFolder(const CString& path, bool rootMayOwn) noexcept {
  struct stat st;
  if (stat(CUTF8Path(path), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  const uid_t user = geteuid();
  if (st.st_uid != user && !(rootMayOwn && st.st_uid == 0))
    return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void logIgnoredFolder(const CString& path) noexcept {
  log(CString("Ignoring the settings folder '") + path +
      "': it must belong to the user and be writable by nobody else.");
}

// Makes a rename in the folder durable; failures only cost durability.
void syncFolder(const CString& folder) noexcept {
  const int fd = CFileBase::openRetrying(CUTF8Path(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  fsync(fd);
  ::close(fd);
}

// One block of that id from the bytes of a file or resource.
[[nodiscard]] CError* decodeBlock(const uint8_t* data, int64_t size, CByteArray& out, uint32_t blockId,
                                  const CString& source) noexcept {
  if (size >= 8 && int64_t(getU32(data + 4)) > CAppData::kMaxStoredBytes)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAppData_load_ItemTooLarge Application data '%1' holds %2 bytes, more than "
                     "the %3 bytes allowed.",
                     source, CString::fromInt64(getU32(data + 4)),
                     CString::fromInt64(CAppData::kMaxStoredBytes));
  CMemoryReader reader(data, int32_t(size));
  if (CError* err = reader.readCompressedData(out, blockId))
    return ORV_ERROR(err, emptyString,
                     "@orvstr_CAppData_load_Damaged Unable to read the application data '%1'.", source);
  return nullptr;
}

} // namespace

CAppData::CAppData(const CString& relFolder, const CString& moduleSubfolder,
                   const CString& resourcePrefix) noexcept
  : relFolder(relFolder), moduleSubfolder(moduleSubfolder), resourcePrefix(resourcePrefix) {}

CAppData::~CAppData() {
  // getKey and the maps are gone once this destructor ends.
  retire();
}

int64_t CAppData::getKey(const void* channel) {
  if (channel == nullptr)
    return 0;
  return getDataId(*static_cast<const CString*>(channel));
}

int64_t CAppData::getDataId(const CString& name) noexcept {
  CLock lock(mutex);
  return dataIdLocked(name);
}

int64_t CAppData::dataIdLocked(const CString& name) noexcept {
  auto* node = dataIds.findOrInsert(name);
  if (node->value == 0)
    node->value = ++lastDataId;
  return node->value;
}

bool CAppData::isValidName(const CString& name) noexcept {
  const int32_t n = name.length();
  if (n == 0 || n > kMaxNameLength || name[0] == '.')
    return false;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t c = name[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok)
      return false;
  }
  return true;
}

void CAppData::setModuleFolder(const CString& folder) noexcept {
  CLock lock(mutex);
  moduleFolderOverride = folder;
  hasModuleFolderOverride = true;
  isResolved = false;
  isCreateTried = false;
  isFolderReady = false;
}

CString CAppData::getSaveFolder() noexcept {
  CLock lock(mutex);
  resolve();
  return primaryPath;
}

void CAppData::resolve() noexcept {
  if (isResolved)
    return;
  isResolved = true;
  if (!resolveFolders()) {
    isCreateTried = true;
    isFolderReady = false;
  }
}

bool CAppData::resolveFolders() noexcept {
  primaryPath = CString();
  secondaryPath = CString();
  modulePath = CString();
  if (relFolder.isEmpty())
    return false;
  const CString moduleFolder =
      hasModuleFolderOverride ? moduleFolderOverride : CSystem::getModuleFolder();
  if (isAbsolute(moduleFolder)) {
    if (!moduleSubfolder.isEmpty()) {
      modulePath = moduleFolder + moduleSubfolder;
      if (!CSystem::folderExists(modulePath)) {
        modulePath = CString();
      } else if (!isPrivateFolder(modulePath, true)) {
        logIgnoredFolder(modulePath);
        modulePath = CString();
      }
    }
    const int32_t slash = relFolder.find("/");
    if (slash >= 0) {
      const CString portable = moduleFolder + relFolder.mid(0, slash) + " Settings";
      if (CSystem::folderExists(portable)) {
        if (isPrivateFolder(portable, false))
          primaryPath = portable + relFolder.mid(slash);
        else
          logIgnoredFolder(portable);
      }
    }
  }
  // Only an absolute folder counts: a relative one would follow the working
  // folder.
  const CString preferences = CSystem::getUserPreferencesPath();
  const bool hasPreferences = isAbsolute(preferences);
  if (!primaryPath.isEmpty()) {
    if (hasPreferences)
      secondaryPath = preferences + relFolder;
    return true;
  }
  if (!hasPreferences)
    return false;
  primaryPath = preferences + relFolder;
  return true;
}

bool CAppData::ensureFolder() noexcept {
  if (primaryPath.isEmpty())
    return false;
  // Tried again at every save until it works, and again when the folder
  // has gone away since.
  isCreateTried = true;
  isFolderReady = CSystem::folderExists(primaryPath) || CSystem::createFolders(primaryPath);
  return isFolderReady;
}

const CString* CAppData::findItemFolder(const CString& name) noexcept {
  // As readItem goes: a file that cannot be opened counts as absent.
  const CString* const folders[3] = {&primaryPath, &secondaryPath, &modulePath};
  for (const CString* folder : folders) {
    if (folder->isEmpty())
      continue;
    const CUTF8Path path(*folder + name);
    struct stat st;
    if (stat(path, &st) == 0 && (!S_ISREG(st.st_mode) || access(path, R_OK) == 0))
      return folder;
  }
  return nullptr;
}

CError* CAppData::readItem(const CString& name, CByteArray& out, uint32_t blockId,
                           bool& found) noexcept {
  found = false;
  const CString* const folders[3] = {&primaryPath, &secondaryPath, &modulePath};
  for (const CString* folder : folders) {
    if (folder->isEmpty())
      continue;
    const CString path = *folder + name;
    struct stat st;
    if (stat(CUTF8Path(path), &st) != 0)
      continue;
    found = true;
    if (!S_ISREG(st.st_mode))
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAppData_load_NotAFile The application data '%1' is not a file.", path);
    CFileReader reader;
    if (CError* err = reader.open(path, false)) {
      // Unreadable counts as absent: the next source is tried.
      CError::release(err);
      found = false;
      continue;
    }
    int64_t size = 0;
    if (CError* err = reader.getSize(&size))
      return ORV_ERROR(err);
    if (size > kMaxStoredBytes)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAppData_load_FileTooLarge The application data file '%1' has %2 bytes, "
                       "more than the %3 bytes allowed.",
                       path, CString::fromInt64(size), CString::fromInt64(kMaxStoredBytes));
    CByteArray bytes;
    bytes.setLength(int32_t(size));
    if (CError* err = reader.read(bytes.data(), int32_t(size)))
      return ORV_ERROR(err, emptyString,
                       "@orvstr_CAppData_load_Damaged Unable to read the application data '%1'.", path);
    if (CError* err = decodeBlock(bytes.data(), size, out, blockId, path))
      return ORV_ERROR(err);
    return nullptr;
  }
  // The embedded default; never a file of that name in the working folder.
  const CString resourceName = resourcePrefix + name;
  if (const CResourceRegistry::CEntry* entry = CResourceRegistry::find(resourceName)) {
    found = true;
    if (CError* err = decodeBlock(entry->data, entry->size, out, blockId, resourceName))
      return ORV_ERROR(err);
  }
  return nullptr;
}

CError* CAppData::load(const CString& name, CByteArray& out, uint32_t blockId,
                       bool reload) noexcept {
  if (!isValidName(name)) {
    out.setLength(0);
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAppData_InvalidName Invalid application data name '%1'.", name);
  }
  CLock lock(mutex);
  resolve();
  const int64_t id = dataIdLocked(name);
  auto* entry = cache.find(id);
  if (entry != nullptr && !reload) {
    if (entry->value.blockId == blockId)
      out = entry->value.bytes;
    else
      out.setLength(0);
    return nullptr;
  }
  CByteArray bytes;
  bool found = false;
  CError* err = readItem(name, bytes, blockId, found);
  if (err == nullptr && found) {
    CCacheEntry& slot = cache[id];
    slot.blockId = blockId;
    slot.bytes = bytes;
    out = std::move(bytes);
    return nullptr;
  }
  if (reload && entry != nullptr && entry->value.blockId == blockId)
    out = entry->value.bytes;
  else
    out.setLength(0);
  return err;
}

CError* CAppData::keepAside(const CString& name, const CString& suffix, CString& kept) noexcept {
  kept = CString();
  if (!isValidName(name))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAppData_InvalidName Invalid application data name '%1'.", name);
  CLock lock(mutex);
  resolve();
  const CString* folder = findItemFolder(name);
  if (folder == nullptr) {
    cache.remove(dataIdLocked(name));
    return nullptr;
  }
  const CString path = *folder + name;
  struct stat st;
  if (stat(CUTF8Path(path), &st) != 0 || !S_ISREG(st.st_mode))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAppData_load_NotAFile The application data '%1' is not a file.", path);
  const CString target = path + suffix;
  if (::rename(CUTF8Path(path), CUTF8Path(target)) != 0) {
    const CString code = CFileBase::errnoText();
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAppData_save_Rename Unable to rename '%1' to '%2' (error %3).", path,
                     target, code);
  }
  syncFolder(*folder);
  cache.remove(dataIdLocked(name));
  kept = target;
  return nullptr;
}

CError* CAppData::writeItem(const CString& name, const CByteArray& data, uint32_t blockId) noexcept {
  const CString target = primaryPath + name;
  // Hidden (data names never begin with "."), and unique between processes
  // and saves.
  const CString temp = primaryPath + "." + name + ".tmp-" + CString::fromInt64(int64_t(getpid())) +
                       "-" + CString::fromInt64(int64_t(gTempCounter.fetch_add(1) + 1));
  CFileWriter writer;
  CError* err = writer.open(temp, false);
  if (err == nullptr) {
    err = writer.writeCompressedData(data, blockId);
    if (err == nullptr)
      err = writer.flush();
  }
  if (CError* closeErr = writer.close()) {
    if (err == nullptr)
      err = closeErr;
    else
      CError::release(closeErr); // the first failure is the one returned
  }
  if (err == nullptr && ::rename(CUTF8Path(temp), CUTF8Path(target)) != 0) {
    const CString code = CFileBase::errnoText();
    err = ORV_ERROR(nullptr, emptyString,
                    "@orvstr_CAppData_save_Rename Unable to rename '%1' to '%2' (error %3).", temp,
                    target, code);
  }
  if (err != nullptr) {
    CSystem::deleteFile(temp);
    return ORV_ERROR(err, emptyString,
                     "@orvstr_CAppData_save_Failed Unable to save the application data '%1'.", target);
  }
  syncFolder(primaryPath);
  return nullptr;
}

CError* CAppData::save(const CString& name, const CByteArray& data, const void* sender,
                       uint32_t blockId) noexcept {
  CError* err = nullptr;
  int64_t id = 0;
  if (!isValidName(name)) {
    err = ORV_ERROR(nullptr, emptyString,
                    "@orvstr_CAppData_InvalidName Invalid application data name '%1'.", name);
  } else {
    CLock lock(mutex);
    resolve();
    id = dataIdLocked(name);
    if (!ensureFolder()) {
      if (primaryPath.isEmpty())
        err = ORV_ERROR(nullptr, emptyString,
                        "@orvstr_CAppData_save_NoFolder No folder is known for application data; '%1' "
                        "is not saved.",
                        name);
      else
        err = ORV_ERROR(nullptr, emptyString,
                        "@orvstr_CAppData_save_CreateFolder Unable to create the folder '%1'; '%2' is "
                        "not saved.",
                        primaryPath, name);
    } else {
      err = writeItem(name, data, blockId);
    }
    if (err == nullptr) {
      CCacheEntry& slot = cache[id];
      slot.blockId = blockId;
      slot.bytes = data;
    }
  }
  if (err != nullptr) {
    err->log();
    return err;
  }
  const CUpdateRecord record{sender, id};
  notify(&record);
  return nullptr;
}

CError* CAppData::saveString(const CString& name, const CString& value, const void* sender) noexcept {
  CWriteSeqBuffer buffer;
  if (CError* err = buffer.writeString(value)) {
    err->log();
    return ORV_ERROR(err);
  }
  // A longer string could be saved but never read back.
  if (buffer.getSize() - 4 > CInputStream::kMaxStringBytes) {
    CError* err = ORV_ERROR(nullptr, emptyString,
                            "@orvstr_CAppData_saveString_TooLong The value of '%1' has %2 bytes, more than "
                            "the %3 bytes a stored string may have.",
                            name, CString::fromInt(buffer.getSize() - 4),
                            CString::fromInt(CInputStream::kMaxStringBytes));
    err->log();
    return err;
  }
  CByteArray bytes;
  buffer.getData(bytes);
  return save(name, bytes, sender, kStringBlockId);
}

CString CAppData::loadString(const CString& name, const CString& defaultValue) noexcept {
  CByteArray bytes;
  if (CError* err = load(name, bytes, kStringBlockId, false))
    logAndRelease(err);
  if (bytes.isEmpty())
    return defaultValue;
  CMemoryReader reader(bytes.data(), bytes.length());
  CString value;
  if (CError* err = reader.readString(value)) {
    logAndRelease(ORV_ERROR(err, name));
    return CString();
  }
  return value;
}

} // namespace orv
