// orvart [--scale 1|2] SET OUTDIR | orvart [--scale 1|2] --all OUTDIR | orvart --list
//
// Draws image sets at the master scale (two pixels a unit) with cairo into
// OUTDIR/SET/: one PNG a layer (grey and alpha for tinted art, colour for the
// few sets in their own colours) and set.txt for "orvtool is". A set whose
// drawing fails has no set.txt; an unknown set name writes nothing.
// --scale 1 draws the same geometry at one pixel a unit (layers of scale
// 1.0), to compare the masters' scaled copies with; the product ships the
// masters only.

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ArtFamilies.h"
#include "CArtCanvas.h"
#include "CArtSet.h"

namespace {

using orv::art::ArtEntry;

std::vector<ArtEntry> allSets() {
  std::vector<ArtEntry> sets;
  orv::art::addFrameSets(sets);
  orv::art::addKnobSets(sets);
  orv::art::addSliderSets(sets);
  orv::art::addPickerSets(sets);
  orv::art::addLogoSets(sets);
  orv::art::addTextureSets(sets);
  return sets;
}

bool makeFolder(const std::string& path, std::string& message) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      message = part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos)
      return true;
  }
}

bool drawSet(const ArtEntry& entry, const std::string& outDir) {
  const std::string folder = outDir + "/" + entry.name + "/";
  std::string message;
  if (!makeFolder(folder.substr(0, folder.size() - 1), message)) {
    std::fprintf(stderr, "orvart: %s\n", message.c_str());
    return false;
  }
  std::remove((folder + "set.txt").c_str());
  orv::art::CArtSet set(entry.name, folder);
  if (!entry.draw(set) || !set.finish()) {
    std::fprintf(stderr, "orvart: %s: %s\n", entry.name,
                 set.error().empty() ? "the set could not be drawn" : set.error().c_str());
    return false;
  }
  return true;
}

void usage(std::FILE* to) {
  std::fputs("usage: orvart [--scale 1|2] SET OUTDIR | orvart [--scale 1|2] --all OUTDIR | orvart --list\n"
             "Draws image sets into OUTDIR/SET/ (PNG layers and set.txt for orvtool is),\n"
             "at two pixels a unit (the masters) or with --scale 1 at one.\n",
             to);
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<ArtEntry> sets = allSets();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const ArtEntry& entry : sets)
      std::printf("%s\n", entry.name);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--scale") == 0) {
    const char* scale = argc >= 3 ? argv[2] : "";
    if (std::strcmp(scale, "1") != 0 && std::strcmp(scale, "2") != 0) {
      std::fprintf(stderr, "orvart: --scale must be 1 or 2, not '%s'\n", scale);
      return 2;
    }
    orv::art::CArtCanvas::setScale(scale[0] == '1' ? 1.0 : orv::art::CArtCanvas::kMasterScale);
    argc -= 2;
    argv += 2;
  }
  if (argc != 3 || argv[2][0] == '\0') {
    usage(stderr);
    return 2;
  }
  const std::string name = argv[1], outDir = argv[2];
  if (name == "--all") {
    const auto start = std::chrono::steady_clock::now();
    for (const ArtEntry& entry : sets)
      if (!drawSet(entry, outDir))
        return 1;
    // The build shows the time the art takes to draw.
    std::printf("orvart: drew %zu sets in %.2f s\n", sets.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
  }
  for (const ArtEntry& entry : sets)
    if (name == entry.name)
      return drawSet(entry, outDir) ? 0 : 1;
  std::string known;
  for (const ArtEntry& entry : sets)
    known += std::string(known.empty() ? "" : ", ") + entry.name;
  std::fprintf(stderr, "orvart: unknown set '%s' (known: %s)\n", name.c_str(), known.c_str());
  return 2;
}
