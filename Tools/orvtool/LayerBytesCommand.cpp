// orvtool layerbytes IN.is...
//
// Prints the memory the sets' layers take as the editor holds them: the sum
// of every layer's pixel bytes over all the sets given, and the largest set.

#include <cstdio>
#include <cstring>
#include <string>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Other/CImageSet.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool layerbytes";
constexpr const char* kUsage = "usage: orvtool layerbytes IN.is...\n"
                               "Prints the sum of the raw layer bytes of the image sets IN.is and the largest.\n";

// The file's name without its folder.
std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int runLayerBytes(int argc, char** argv) {
  if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 0) {
    std::fputs(kUsage, stderr);
    return kUsageStatus;
  }
  int64_t total = 0, largest = -1;
  std::string largestName;
  for (int i = 0; i < argc; ++i) {
    const std::string path = argv[i];
    if (path.empty() || path[0] == '-') {
      printError(kWho, fromUTF8("unknown option '" + path + "'"));
      return kUsageStatus;
    }
    std::string bytes;
    if (CError* err = readWholeFile(fromUTF8(path), bytes))
      return failWithFile(kWho, fromUTF8(path), err);
    CByteArray data;
    data.assign(bytes.data(), int32_t(bytes.size()));
    CImageSet set;
    if (CError* err = set.loadMemory(data))
      return failWithFile(kWho, fromUTF8(path), err);
    int64_t sum = 0;
    for (int32_t image = 0; image < set.imageCount(); ++image)
      for (int32_t layer = 0; layer < set.image(image)->layerCount(); ++layer)
        sum += set.image(image)->layer(layer)->data.pixels.length();
    total += sum;
    if (sum > largest)
      largest = sum, largestName = baseName(path);
  }
  std::printf("raw layer bytes of %d image sets: %lld (%.1f MB), the largest %s: %lld (%.1f MB)\n", argc,
              static_cast<long long>(total), double(total) / 1e6, largestName.c_str(),
              static_cast<long long>(largest), double(largest) / 1e6);
  return 0;
}

} // namespace orv::tool
