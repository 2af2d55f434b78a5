#pragma once

#include <string>
#include <vector>

namespace orv::tool {

// A resource manifest: one row per line, the resource name and then the
// file that holds its bytes, relative to the manifest's folder (or
// absolute). A path that begins with "${BUILD}/" names a file made by the
// build, relative to the build folder given to parse. Fields are separated by blanks or tabs; a field with blanks,
// tabs or '"' is written in double quotes, with \" and \\ inside. Empty
// lines and lines starting with '#' are skipped. Names are kept byte for
// byte.
class CResourceManifest {
public:
  struct CRow {
    std::string name;
    std::string path; // as resolved against the folder
    int line;
  };

  static constexpr const char* kBuildPrefix = "${BUILD}/";

  // Reads the manifest text; folder is prefixed to relative paths (empty:
  // the working folder), buildFolder replaces "${BUILD}" (a row using it
  // fails when buildFolder is empty). On failure returns false with
  // "LINE: problem" in error and keeps no rows.
  bool parse(const std::string& text, const std::string& folder, std::string& error,
             const std::string& buildFolder = std::string());

  const std::vector<CRow>& rows() const noexcept { return mRows; }

private:
  std::vector<CRow> mRows;
};

} // namespace orv::tool
