#include "CIncludeCheck.h"

#include <algorithm>
#include <functional>

#include "CSourceText.h"

namespace orv::check {

namespace fs = std::filesystem;

namespace {

// Lowest first.
const char* const kLayers[] = {"Platform", "Core", "Audio", "Other", "UI"};
constexpr int kLayerCount = int(sizeof kLayers / sizeof kLayers[0]);
// The name in `#include "name"` or `#include <name>`, with blanks allowed
// around the '#'.
bool includedName(const std::string& line, std::string& name) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#')
    return false;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0)
    return false;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
    return false;
  const size_t end = line.find_first_of("\">", at + 1);
  if (end == std::string::npos || end == at + 1)
    return false;
  name = line.substr(at + 1, end - at - 1);
  return true;
}

// Folders beside Sources/ that the library never includes from.
const char* const kAbove[] = {"Products", "Tools", "Tests"};

int layerOf(const std::string& folder) {
  for (int i = 0; i < kLayerCount; ++i)
    if (folder == kLayers[i])
      return i;
  return -1;
}

bool isSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

std::string firstComponent(const std::string& path) {
  return path.substr(0, path.find('/'));
}

// "Sources/Core/CLog.h" -> "Sources/Core/CLog".
std::string componentOf(const std::string& relPath) {
  return fs::path(relPath).replace_extension().generic_string();
}

} // namespace

CIncludeCheck::CIncludeCheck(fs::path rootFolder) : root(fs::absolute(rootFolder)) {}

void CIncludeCheck::setKnownCycles(std::vector<std::set<std::string>> cycles) {
  knownCycles = std::move(cycles);
}

CIncludeCheck::CResult CIncludeCheck::run(std::FILE* out) {
  CResult result;
  const fs::path sources = root / "Sources";
  std::error_code error;
  if (!fs::is_directory(sources, error)) {
    std::fprintf(out, "%s: no such folder\n", sources.string().c_str());
    ++result.violations;
    return result;
  }
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(sources, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && isSource(it->path()))
      paths.push_back(it->path());
  if (error) {
    std::fprintf(out, "%s: %s\n", sources.string().c_str(), error.message().c_str());
    ++result.violations;
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths)
    scan(path, out, result);
  findCycles(out, result);
  return result;
}

bool CIncludeCheck::scan(const fs::path& path, std::FILE* out, CResult& result) {
  CFile file;
  file.path = fs::relative(path, root).generic_string();
  const std::string inSources = fs::relative(path, root / "Sources").generic_string();
  file.layer = layerOf(firstComponent(inSources));
  if (file.layer < 0 || inSources.find('/') == std::string::npos) {
    std::fprintf(out, "%s:1: not inside a layer folder of Sources/\n", file.path.c_str());
    ++result.violations;
  }
  CSourceText text;
  if (!text.read(path)) {
    std::fprintf(out, "%s:1: cannot be read\n", file.path.c_str());
    ++result.violations;
    return false;
  }
  const std::vector<std::string>& lines = text.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (includedName(lines[i], name))
      checkInclude(file, int(i + 1), name, out, result);
  }
  const std::string component = componentOf(file.path);
  auto& from = edges[component];
  for (const CInclude& include : file.includes)
    if (!include.component.empty() && include.component != component)
      from.emplace(include.component, CEdge{file.path, include.line});
  files.push_back(std::move(file));
  return true;
}

void CIncludeCheck::checkInclude(CFile& file, int line, const std::string& name, std::FILE* out,
                                 CResult& result) {
  std::error_code error;
  // Beside the including file first, then from the include root Sources/.
  const fs::path here = (root / file.path).parent_path() / name;
  const fs::path fromRoot = root / "Sources" / name;
  std::string target;
  if (fs::is_regular_file(here, error))
    target = fs::relative(fs::weakly_canonical(here, error), root).generic_string();
  else if (fs::is_regular_file(fromRoot, error))
    target = fs::relative(fs::weakly_canonical(fromRoot, error), root).generic_string();

  if (target.empty() || firstComponent(target) != "Sources") {
    for (const char* above : kAbove) {
      const bool named = firstComponent(name) == above;
      if (named || fs::is_regular_file(root / above / name, error) ||
          (target.size() > 0 && firstComponent(target) == above)) {
        std::fprintf(out, "%s:%d: includes \"%s\" of %s/\n", file.path.c_str(), line, name.c_str(),
                     above);
        ++result.violations;
        return;
      }
    }
  }
  // A file that is not there counts by the layer it names.
  const std::string layerName =
      target.empty() ? firstComponent(name) : firstComponent(target.substr(target.find('/') + 1));
  const int layer = layerOf(layerName);
  if (layer < 0)
    return; // the C++ library, the system, the VST3 SDK
  if (!target.empty())
    file.includes.push_back(CInclude{componentOf(target), line});
  if (file.layer >= 0 && layer > file.layer) {
    std::fprintf(out, "%s:%d: includes \"%s\" of the layer %s, above %s\n", file.path.c_str(), line,
                 name.c_str(), kLayers[layer], kLayers[file.layer]);
    ++result.violations;
  }
}

// Tarjan's strongly connected components; each one of two or more members
// is a cycle.
void CIncludeCheck::findCycles(std::FILE* out, CResult& result) {
  std::map<std::string, int> index;
  std::map<std::string, int> low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  int next = 0;
  std::vector<std::vector<std::string>> components;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    for (const auto& [w, where] : edges[v]) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] == index[v]) {
      std::vector<std::string> members;
      std::string w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack.erase(w);
        members.push_back(w);
      } while (w != v);
      if (members.size() > 1) {
        std::sort(members.begin(), members.end());
        components.push_back(std::move(members));
      }
    }
  };
  std::vector<std::string> all;
  for (const auto& [v, to] : edges)
    all.push_back(v);
  for (const std::string& v : all)
    if (!index.count(v))
      visit(v);
  std::sort(components.begin(), components.end());
  std::vector<bool> seen(knownCycles.size(), false);
  for (const auto& members : components) {
    bool known = false;
    for (size_t k = 0; k < knownCycles.size() && !known; ++k) {
      known = std::includes(knownCycles[k].begin(), knownCycles[k].end(), members.begin(),
                            members.end());
      if (known)
        seen[k] = true;
    }
    reportCycle(members, known, out);
    ++(known ? result.knownCycles : result.cycles);
  }
  for (size_t k = 0; k < knownCycles.size(); ++k) {
    if (seen[k])
      continue;
    std::string list;
    for (const std::string& m : knownCycles[k])
      list += (list.empty() ? "" : ", ") + m;
    std::fprintf(out, "note: the known include cycle %s is gone; take it off the list\n",
                 list.c_str());
  }
}

// The members, then one closed path through them from the first member,
// each step with the include that makes it.
void CIncludeCheck::reportCycle(const std::vector<std::string>& members, bool known,
                                std::FILE* out) {
  const std::set<std::string> inCycle(members.begin(), members.end());
  std::string list;
  for (const std::string& m : members)
    list += (list.empty() ? "" : ", ") + m;
  const std::string& start = members.front();
  // Breadth first from start back to start, inside the cycle's members.
  std::map<std::string, std::string> cameFrom;
  std::vector<std::string> queue{start};
  bool closed = false;
  std::string last;
  for (size_t i = 0; i < queue.size() && !closed; ++i) {
    for (const auto& [w, where] : edges[queue[i]]) {
      if (!inCycle.count(w))
        continue;
      if (w == start) {
        last = queue[i];
        closed = true;
        break;
      }
      if (!cameFrom.count(w)) {
        cameFrom[w] = queue[i];
        queue.push_back(w);
      }
    }
  }
  std::fprintf(out, "%sinclude cycle between %zu components: %s\n", known ? "known " : "",
               members.size(), list.c_str());
  if (!closed)
    return;
  std::vector<std::string> path{start};
  for (std::string v = last; v != start; v = cameFrom[v])
    path.push_back(v);
  std::reverse(path.begin() + 1, path.end());
  path.push_back(start);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const CEdge& edge = edges[path[i]][path[i + 1]];
    std::fprintf(out, "  %s:%d: includes %s\n", edge.file.c_str(), edge.line, path[i + 1].c_str());
  }
}

} // namespace orv::check
