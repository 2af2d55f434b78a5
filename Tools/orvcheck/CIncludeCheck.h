#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orv::check {

// Checks the #include lines of ROOT/Sources. A file may include files of
// its own layer and of the layers below it (Platform, Core, Audio, Other,
// UI, lowest first), never one of Products/, Tools/ or Tests/. Include
// cycles are looked for between components: a header and its source with
// the same path are one component, so two classes whose sources include
// each other's headers are a cycle even when no header includes itself.
class CIncludeCheck {
public:
  struct CResult {
    int violations = 0;
    int cycles = 0;      // not known
    int knownCycles = 0;
  };

  explicit CIncludeCheck(std::filesystem::path root);
  // Cycles that are known and tolerated for now: a cycle whose members all
  // belong to one of these sets is listed as known and does not count.
  void setKnownCycles(std::vector<std::set<std::string>> cycles);
  // Reads every source and reports each violation and each cycle on out,
  // one per line, starting "path:line:".
  CResult run(std::FILE* out);

private:
  struct CInclude {
    std::string component; // the included file's component, or empty
    int line = 0;
  };
  struct CFile {
    std::string path; // relative to the root
    int layer = -1;
    std::vector<CInclude> includes;
  };
  // Where one component first includes another.
  struct CEdge {
    std::string file;
    int line = 0;
  };

  bool scan(const std::filesystem::path& file, std::FILE* out, CResult& result);
  void checkInclude(CFile& file, int line, const std::string& name, std::FILE* out,
                    CResult& result);
  void findCycles(std::FILE* out, CResult& result);
  void reportCycle(const std::vector<std::string>& members, bool known, std::FILE* out);

  std::filesystem::path root;
  std::vector<std::set<std::string>> knownCycles;
  std::vector<CFile> files;
  // component -> included component -> where.
  std::map<std::string, std::map<std::string, CEdge>> edges;
};

} // namespace orv::check
