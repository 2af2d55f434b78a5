#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

class CError;

// The library's contact points with the system besides file streams and
// threads: the plug-in bundle, the preferences folders, folders and paths,
// file listing, UUID text, the clipboard, alerts and the last-resort error
// report. Paths accept "\" as a separator and use "/" on output.
class CSystem {
public:
  // An entry of collectFiles, keyed by its full path.
  struct CFileEntry {
    CString name; // without folder
    bool isFolder = false;
  };
  using CFileMap = CMap<CString, CFileEntry>;

  // Key=value pairs of the build, as the build-information map holds them;
  // "_bundle-id" comes from the product's identity.
  static constexpr const char* kBuildInfoText =
      "_build-arch-list=x86_64;_build-plat=gcc-linux64;_is-release-version=true;"
      "_plugin-format=VST3";
  // Texts bigger than this are not taken from the clipboard.
  static constexpr int32_t kMaxClipboardBytes = 16 << 20;

  // The build-information map, built from kBuildInfoText and the product's
  // bundle id at the first call (none while the identity has none).
  static const CMap<CString, CString>& getBuildInfo() noexcept;

  // --- bundle
  // Sets the bundle path from the build's bundle id (left as it is when the
  // bundle is not found), and the module folder from it while that is empty.
  static void initBundlePaths() noexcept;
  // The ".vst3" folder without a trailing "/"; empty when not found or not set.
  static const CString& getBundlePath() noexcept;
  // The folder holding the bundle, with a trailing "/"; or empty.
  static const CString& getModuleFolder() noexcept;
  // The path of the loaded bundle with that id: only this module's own
  // bundle can be found, and only when the module lies at
  // "<name>.vst3/Contents/<arch>/<file>". Empty otherwise.
  static CString getBundle(const CString& identifier) noexcept;

  // --- folders
  // The user's configuration folder with a trailing "/": $XDG_CONFIG_HOME
  // when absolute, else $HOME/.config when HOME is absolute, else the
  // account's home folder plus "/.config". Empty when there is none.
  static CString getUserPreferencesPath() noexcept;
  // The system's configuration folder with a trailing "/": the first
  // absolute entry of $XDG_CONFIG_DIRS, else "/etc/xdg/".
  static CString getLocalPreferencesPath() noexcept;
  static CString getPreferencesPath(bool userDomain) noexcept;
  // The working folder with a trailing "/"; empty when it cannot be read
  // (or is longer than 1024 bytes).
  static CString getCurrentFolder() noexcept;

  // True for an empty path, or when the folder can be opened for listing.
  static bool folderExists(const CString& path) noexcept;
  // Creates the missing folders along the path (mode 0755). False for an
  // empty path and at the first folder that cannot be made; folders made
  // before stay.
  static bool createFolders(const CString& path) noexcept;
  // True for an empty path, or when the path exists.
  static bool fileExists(const CString& path) noexcept;
  // Modification time in whole seconds since 1970.
  static bool getFileTime(const CString& path, int64_t& seconds) noexcept;
  // True when a's modification time is earlier than b's, or when either
  // cannot be examined.
  static bool isFileOlder(const CString& a, const CString& b) noexcept;
  static bool deleteFile(const CString& path) noexcept;
  // Removes an empty folder.
  static bool deleteFolder(const CString& path) noexcept;
  static bool renameFile(const CString& oldPath, const CString& newPath) noexcept;

  // What collectFiles lists besides the folder's own files.
  struct CCollectOptions {
    bool recursive = false;      // the files of the subfolders too
    bool includeFolders = false; // with recursive: the subfolders themselves
  };
  // Adds the regular files of folder that pass the filters to files, keyed
  // by folder + name. Names that begin with "." and symbolic links are
  // passed over. Fails when a folder cannot be opened.
  [[nodiscard]] static CError* collectFiles(const CString& folder, const CCollectOptions& options, CFileMap& files,
                                            const CStringArray& includes, const CStringArray& excludes) noexcept;
  // The lower-cased name matches no exclude pattern, and some include
  // pattern unless there are none.
  static bool matchesFileFilters(const CString& name, const CStringArray& includes,
                                 const CStringArray& excludes) noexcept;

  // --- path text
  // The text after the name's last ".", lower-cased; empty without one. A
  // "." in a folder part does not count.
  static CString getFileExt(const CString& fileName) noexcept;
  // Absolute (relative paths start at the working folder), "/" separators,
  // "/./" and "/../" resolved; ".." at the root stays at the root.
  static CString normalizePath(const CString& path) noexcept;
  // In place: blanks before the first separator dropped, runs of separators
  // made one "/", a leading "/" (or one after a drive's ":"), and a trailing
  // "/" when wanted.
  static void cleanPath(CString& path, bool trailingSeparator) noexcept;

  // Fills 16 bytes, in text order, from "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"
  // (the separator characters are not examined). The bytes are cleared
  // first; a short text or a bad digit gives false, the bytes read so far
  // left in place.
  static bool parseUUID(const CString& text, uint8_t* uuid) noexcept;

  // --- clipboard
  // The clipboard's text, or empty.
  static void getClipboardText(CString& out) noexcept;
  static void setClipboardText(const CString& text) noexcept;

  // --- alerts and errors (written to the log, nothing is shown)
  // kind 0: note, 1: caution, else plain.
  static void showNotice(const CString& title, const CString& text, int32_t kind) noexcept;
  // True when the default button was pressed (the answer of plat::CAlerts).
  static bool showConfirmation(const CString& title, const CString& text,
                               const CString& defaultButton, const CString& otherButton) noexcept;
  // Logs the error and destroys it; null is accepted.
  static void showErrorMessage(CError* error) noexcept;
  // Prints the error to standard output when its first line is not empty,
  // then destroys it.
  static void printError(CError* error) noexcept;
  // Every line followed by "\n" (empty for null); destroys the error.
  static CString getErrorText(CError* error) noexcept;
};

} // namespace orv
