#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CMap.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Core/CUpdateNotifier.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CError;

// A per-user store of named data items, one compressed block per item in a
// file of the item's name, with embedded defaults (resources named prefix +
// name) standing in until something is saved. Items are cached after their
// first read. A successful save notifies the listeners of that name; they
// attach with setNotifier(store, &name), the channel being a const CString*.
//
// Saves write a hidden temporary file in the store's folder, force it to
// disk and rename it over the item, so a failed save leaves the old file and
// the cache as they were. Failed saves are logged and returned.
//
// The stores of the process are named after the product's identity
// (CProductIdentity); without one they have no folders.
//
// Thread-safe: every operation holds the store's recursive mutex; listeners
// are called after it is released, on the saving thread.
class CAppData : public CUpdateNotifier {
public:
  static constexpr uint32_t makeBlockId(const char (&letters)[5]) noexcept {
    return uint32_t(uint8_t(letters[0])) | uint32_t(uint8_t(letters[1])) << 8 |
           uint32_t(uint8_t(letters[2])) << 16 | uint32_t(uint8_t(letters[3])) << 24;
  }
  static constexpr uint32_t kStringBlockId = 0x72747364; // "dstr"
  static constexpr uint32_t kDataBlockId = 0x74616461;   // "adat"
  static constexpr uint32_t kPresetBlockId = 0x73727061; // "aprs"
  static constexpr uint32_t kListBlockId = 0x74736C61;   // "alst"

  // Longest data name, in characters.
  static constexpr int32_t kMaxNameLength = 200;
  // Largest stored file and largest uncompressed item that are read.
  static constexpr int64_t kMaxStoredBytes = 64 << 20;

  // relFolder and moduleSubfolder end in "/" (moduleSubfolder may be
  // empty). An empty relFolder gives a store without folders: it serves the
  // embedded defaults and every save fails.
  CAppData(const CString& relFolder, const CString& moduleSubfolder,
           const CString& resourcePrefix) noexcept;
  ~CAppData() override;

  // channel is a const CString* holding the data name; null gives 0.
  int64_t getKey(const void* channel) override;
  // The store's number of a name, from 1, the same for the module's life.
  int64_t getDataId(const CString& name) noexcept;

  // Fills out with the item's bytes: from the cache unless reload, else
  // from the first of the store's files that opens, else from the embedded
  // default; out is emptied when there is none, or when the cached item has
  // another block id. A file that cannot be read as a block of that id is
  // an error; out then receives the cached bytes when reloading, else
  // nothing, and the file stays as it is. An invalid name is an error.
  [[nodiscard]] CError* load(const CString& name, CByteArray& out, uint32_t blockId, bool reload) noexcept;
  // Moves the file that load reads for name (the first of the store's files
  // that opens) aside: renamed in its folder to its name with suffix
  // appended, over an older file of that name, and the cached item dropped.
  // kept receives the new path, or stays empty when there is no such file
  // (the cached item is dropped all the same); a name that is no regular
  // file, or a failed rename, is an error and leaves everything as it was.
  [[nodiscard]] CError* keepAside(const CString& name, const CString& suffix, CString& kept) noexcept;
  // Writes data as one block of that id and caches it, then notifies the
  // listeners of the name with sender as the record's origin. On failure
  // the error is logged and returned; nothing changed and nobody is told.
  [[nodiscard]] CError* save(const CString& name, const CByteArray& data, const void* sender,
                             uint32_t blockId) noexcept;

  // One stream string in a "dstr" block; a value longer than a stream
  // string may be (CInputStream::kMaxStringBytes of UTF-8) is refused.
  [[nodiscard]] CError* saveString(const CString& name, const CString& value, const void* sender) noexcept;
  // The stored string (cached); defaultValue when there are no bytes; the
  // empty string when the bytes are no string. Errors are logged.
  CString loadString(const CString& name, const CString& defaultValue) noexcept;

  // [A-Za-z0-9._-]+, not beginning with ".", at most kMaxNameLength long.
  static bool isValidName(const CString& name) noexcept;

  // Uses folder in place of the plug-in bundle's folder when the store's
  // folders are worked out next (tools and tests); the folders are worked
  // out again.
  void setModuleFolder(const CString& folder) noexcept;
  // The folder that saves go to, ending in "/"; empty when there is none.
  CString getSaveFolder() noexcept;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

private:
  struct CCacheEntry {
    uint32_t blockId = 0;
    CByteArray bytes;
  };

  // Under the mutex.
  void resolve() noexcept;
  bool resolveFolders() noexcept;
  bool ensureFolder() noexcept;
  int64_t dataIdLocked(const CString& name) noexcept;
  // The first of the folders holding a file of that name, or null.
  const CString* findItemFolder(const CString& name) noexcept;
  [[nodiscard]] CError* readItem(const CString& name, CByteArray& out, uint32_t blockId, bool& found) noexcept;
  [[nodiscard]] CError* writeItem(const CString& name, const CByteArray& data, uint32_t blockId) noexcept;

  CString relFolder;
  CString moduleSubfolder;
  CString resourcePrefix;
  CString primaryPath;
  CString secondaryPath;
  CString modulePath;
  bool isResolved = false;
  bool isCreateTried = false;
  bool isFolderReady = false;
  plat::CRecursiveMutex mutex;
  int64_t lastDataId = 0;
  CMap<CString, int64_t> dataIds;
  CMap<int64_t, CCacheEntry> cache;
  // Set by setModuleFolder.
  CString moduleFolderOverride;
  bool hasModuleFolderOverride = false;
};

static_assert(CAppData::makeBlockId("dstr") == CAppData::kStringBlockId);
static_assert(CAppData::makeBlockId("alst") == CAppData::kListBlockId);

} // namespace orv
