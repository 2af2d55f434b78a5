// orvcheck: checks over the library's sources, run by CTest.
//   orvcheck includes ROOT [--known FILE]   the layer order of the #include
//       lines of ROOT/Sources, and include cycles between its components;
//       FILE lists cycles tolerated for now, one per line (its components
//       separated by blanks; "#" starts a comment line)
//   orvcheck names FOLDER NAME...   no NAME (any case) in the code below FOLDER
// Exits 1 when a check fails, 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CIncludeCheck.h"
#include "CNameCheck.h"

namespace {

int usage() {
  std::fputs("usage: orvcheck includes ROOT [--known FILE]\n"
             "       orvcheck names FOLDER NAME...\n",
             stderr);
  return 2;
}

bool readKnownCycles(const char* path, std::vector<std::set<std::string>>& out) {
  std::ifstream in(path);
  if (!in)
    return false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream words(line);
    std::set<std::string> cycle;
    for (std::string word; words >> word;)
      cycle.insert(word);
    if (!cycle.empty())
      out.push_back(std::move(cycle));
  }
  return true;
}

int runIncludes(int argc, char** argv) {
  if (argc != 1 && !(argc == 3 && std::strcmp(argv[1], "--known") == 0))
    return usage();
  orv::check::CIncludeCheck check(argv[0]);
  if (argc == 3) {
    std::vector<std::set<std::string>> known;
    if (!readKnownCycles(argv[2], known)) {
      std::fprintf(stderr, "orvcheck: cannot read '%s'\n", argv[2]);
      return 2;
    }
    check.setKnownCycles(std::move(known));
  }
  const orv::check::CIncludeCheck::CResult result = check.run(stdout);
  std::printf("%d layer violations, %d include cycles, %d known include cycles\n",
              result.violations, result.cycles, result.knownCycles);
  return result.violations > 0 || result.cycles > 0 ? 1 : 0;
}

int runNames(int argc, char** argv) {
  if (argc < 2)
    return usage();
  orv::check::CNameCheck check(argv[0], std::vector<std::string>(argv + 1, argv + argc));
  const int found = check.run(stdout);
  std::printf("%d lines with a name\n", found);
  return found > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "includes") == 0)
    return runIncludes(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "names") == 0)
    return runNames(argc - 2, argv + 2);
  return usage();
}
