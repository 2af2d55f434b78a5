#include "CFolderResources.h"

#include <dirent.h>

#include <cstdint>
#include <vector>

#include "Core/CError.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "ToolSupport.h"

namespace orv::tool {

CError* CFolderResources::add(const CString& folder) {
  std::string path = toUTF8(folder);
  if (!path.empty() && path.back() != '/')
    path += '/';
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr)
    return ORV_ERROR(nullptr, emptyString, "Cannot read the resource folder '%1'.", folder);
  std::vector<std::string> files;
  while (const dirent* entry = readdir(dir))
    files.push_back(entry->d_name);
  closedir(dir);
  std::vector<EmbeddedResourceRow> rows;
  for (const std::string& file : files) {
    const char* prefix = endsWith(file, ".is")    ? "../../../Gfx/Imagesets/"
                         : endsWith(file, ".fnt") ? "../../../Gfx/Fonts/"
                                                  : nullptr;
    if (prefix == nullptr)
      continue;
    std::string bytes;
    if (CError* err = readWholeFile(fromUTF8(path + file), bytes))
      return ORV_ERROR(err);
    // An embedded item: its byte count (uint32, little-endian), then the bytes.
    const uint32_t n = uint32_t(bytes.size());
    std::string& blob = blobs.emplace_back();
    for (int shift = 0; shift < 32; shift += 8)
      blob.push_back(char(n >> shift & 255));
    blob += bytes;
    rows.push_back({blob.data(), names.emplace_back(prefix + file).c_str()});
  }
  rows.push_back({nullptr, ""});
  CResourceRegistry::registerTable(rows.data());
  return nullptr;
}

bool CFolderResources::endsWith(const std::string& text, const std::string& tail) {
  return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace orv::tool
