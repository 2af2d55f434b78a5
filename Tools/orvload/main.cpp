// orvload MODULE
//
// Loads a built plug-in module through its path, prints its shared tree,
// unloads it and prints the log lines it wrote meanwhile. The module's log
// reaches this program through the file named by ORV_LOG_FILE, which is set
// to a temporary file unless the caller set it.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

using QueryFunction = int (*)(const char*, char*, int);

std::string query(QueryFunction function, const char* what) {
  const int length = function(what, nullptr, 0);
  if (length < 0)
    return {};
  std::string answer(size_t(length) + 1, '\0');
  function(what, answer.data(), length + 1);
  answer.resize(size_t(length));
  return answer;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orvload MODULE\n";
    return 2;
  }
  std::string logPath;
  bool ownLog = false;
  if (const char* given = std::getenv("ORV_LOG_FILE"); given != nullptr && given[0] == '/') {
    logPath = given;
  } else {
    char pattern[] = "/tmp/orvload-log-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
      std::perror("orvload: temporary log file");
      return 1;
    }
    close(fd);
    logPath = pattern;
    ownLog = true;
    setenv("ORV_LOG_FILE", pattern, 1);
  }

  std::cout << "orvload: loading " << argv[1] << "\n";
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::cerr << "orvload: " << dlerror() << "\n";
    if (ownLog)
      unlink(logPath.c_str());
    return 1;
  }
  if (auto function = reinterpret_cast<QueryFunction>(dlsym(module, "orvModuleQuery"))) {
    std::cout << "application: " << (query(function, "application") == "1" ? "created" : "missing")
              << ", tags: " << query(function, "tag-count") << "\n";
    std::cout << "shared tree:\n" << query(function, "shared-tree");
  } else {
    std::cout << "orvload: the module has no orvModuleQuery\n";
  }
  const int closed = dlclose(module);
  std::cout << "orvload: unloaded" << (closed == 0 ? "" : " (dlclose failed)") << "\n";

  std::ifstream in(logPath, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::cout << "log:\n" << log;
  if (!log.empty() && log.back() != '\n')
    std::cout << "\n";
  if (ownLog)
    unlink(logPath.c_str());
  return closed == 0 ? 0 : 1;
}
