// orvload: a VST3 host of our own for tests and renders. It links only the
// SDK (never the library) and sees a module only through what it exports.
//
//   orvload MODULE              the module's start-up and unload (its shared
//                               tree and log, through orvModuleQuery), or,
//                               for a module without it, its factory
//   orvload info MODULE         the factory, classes, buses and parameters
//   orvload check MODULE [--seed N]
//                               the checks a validator makes of a plug-in
//   orvload render [--module MODULE] [--preset NAME] [--param NAME=TEXT]...
//                  [--block N] [--64] [--tempo BPM] [--no-tempo] [--tail SECONDS]
//                  IN.wav OUT.wav
//                               renders IN.wav through the plug-in
//
// MODULE is the .so or its ".vst3" bundle folder. The module's log reaches
// this program through the file named by ORV_LOG_FILE, which is set to a
// temporary file unless the caller set it.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "CHostModule.h"
#include "CRenderer.h"
#include "CValidator.h"
#include "pluginterfaces/base/ipluginbase.h"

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

// The module's log in a temporary file unless ORV_LOG_FILE names one.
class CLogFile {
public:
  CLogFile() {
    if (const char* given = std::getenv("ORV_LOG_FILE"); given != nullptr && given[0] == '/') {
      path = given;
      return;
    }
    char pattern[] = "/tmp/orvload-log-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
      return;
    close(fd);
    path = pattern;
    own = true;
    setenv("ORV_LOG_FILE", pattern, 1);
  }
  ~CLogFile() {
    if (own)
      unlink(path.c_str());
  }
  std::string content() const {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

private:
  std::string path;
  bool own = false;
};

int printInfo(orvload::CHostModule& module) {
  Steinberg::IPluginFactory* factory = module.factory();
  Steinberg::PFactoryInfo info;
  factory->getFactoryInfo(&info);
  std::cout << "factory: " << info.vendor << ", " << info.url << ", " << info.email << ", flags " << info.flags
            << "\n";
  for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i) {
    Steinberg::PClassInfo c;
    if (factory->getClassInfo(i, &c) == Steinberg::kResultOk)
      std::cout << "class " << i << ": \"" << c.name << "\", " << c.category << ", cardinality " << c.cardinality
                << "\n";
  }
  return 0;
}

// Today's behaviour for a module with the diagnostic query.
int legacy(const char* path) {
  CLogFile log;
  std::cout << "orvload: loading " << path << "\n";
  void* module = dlopen(orvload::CHostModule::modulePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::cerr << "orvload: " << dlerror() << "\n";
    return 1;
  }
  auto function = reinterpret_cast<QueryFunction>(dlsym(module, "orvModuleQuery"));
  const bool hasFactory = dlsym(module, "GetPluginFactory") != nullptr;
  if (function != nullptr) {
    std::cout << "application: " << (query(function, "application") == "1" ? "created" : "missing")
              << ", tags: " << query(function, "tag-count") << "\n";
    std::cout << "shared tree:\n" << query(function, "shared-tree");
  }
  const int closed = dlclose(module);
  if (function == nullptr && hasFactory) {
    orvload::CHostModule host;
    std::string error;
    if (!host.load(path, error)) {
      std::cerr << "orvload: " << error << "\n";
      return 1;
    }
    printInfo(host);
  } else if (function == nullptr) {
    std::cout << "orvload: the module has neither orvModuleQuery nor GetPluginFactory\n";
  }
  std::cout << "orvload: unloaded" << (closed == 0 ? "" : " (dlclose failed)") << "\n";
  const std::string text = log.content();
  std::cout << "log:\n" << text;
  if (!text.empty() && text.back() != '\n')
    std::cout << "\n";
  return closed == 0 ? 0 : 1;
}

int check(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: orvload check MODULE [--seed N]\n";
    return 2;
  }
  uint32_t seed = 1;
  if (argc == 5 && std::strcmp(argv[3], "--seed") == 0)
    seed = uint32_t(std::strtoul(argv[4], nullptr, 10));
  CLogFile log;
  orvload::CHostModule module;
  std::string error;
  if (!module.load(argv[2], error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  orvload::CValidator validator(module, seed);
  validator.run();
  const orvload::CHostModule::CUnload unload = module.unload();
  int failed = validator.failures();
  int total = int(validator.results().size());
  for (const orvload::CValidator::CResult& r : validator.results())
    std::cout << (r.ok ? "  ok    " : "  FAIL  ") << r.name << (r.detail.empty() ? "" : ": " + r.detail) << "\n";
  const struct {
    const char* name;
    bool ok;
  } ends[] = {{"the factory goes with its last reference", unload.factoryRefsLeft == 0},
              {"ModuleExit", unload.exitAnswer},
              {"dlclose", unload.closed}};
  for (const auto& e : ends) {
    std::cout << (e.ok ? "  ok    " : "  FAIL  ") << e.name << "\n";
    failed += e.ok ? 0 : 1;
    ++total;
  }
  if (failed == 0)
    std::cout << "orvload: all " << total << " checks passed\n";
  else
    std::cout << "orvload: " << failed << " of " << total << " checks failed\n";
  return failed == 0 ? 0 : 1;
}

int render(int argc, char** argv) {
  orvload::CRenderer::COptions options;
  std::string modulePath = ORVLOAD_DEFAULT_MODULE;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--module" && hasValue)
      modulePath = argv[++i];
    else if (a == "--preset" && hasValue)
      options.preset = argv[++i];
    else if (a == "--param" && hasValue) {
      const std::string p = argv[++i];
      const size_t eq = p.find('=');
      if (eq == std::string::npos) {
        std::cerr << "orvload: --param wants NAME=TEXT\n";
        return 2;
      }
      options.params.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    } else if (a == "--block" && hasValue)
      options.block = std::atoi(argv[++i]);
    else if (a == "--64")
      options.use64 = true;
    else if (a == "--tempo" && hasValue)
      options.tempo = std::strtod(argv[++i], nullptr);
    else if (a == "--no-tempo")
      options.tempoValid = false;
    else if (a == "--tail" && hasValue)
      options.tailSeconds = std::strtod(argv[++i], nullptr);
    else if (!a.empty() && a[0] == '-') {
      std::cerr << "orvload: unknown option " << a << "\n";
      return 2;
    } else
      files.push_back(a);
  }
  if (files.size() != 2) {
    std::cerr << "usage: orvload render [--module MODULE] [--preset NAME] [--param NAME=TEXT]... [--block N] "
                 "[--64] [--tempo BPM] [--no-tempo] [--tail SECONDS] IN.wav OUT.wav\n";
    return 2;
  }
  options.input = files[0];
  options.output = files[1];
  CLogFile log;
  orvload::CHostModule module;
  std::string error;
  if (!module.load(modulePath, error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  orvload::CRenderer renderer(module);
  std::string report;
  error = renderer.render(options, report);
  const orvload::CHostModule::CUnload unload = module.unload();
  if (!error.empty()) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  std::cout << "orvload: " << report << "\n";
  if (unload.factoryRefsLeft != 0) {
    std::cerr << "orvload: the factory kept " << unload.factoryRefsLeft << " references\n";
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0)
    return check(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "render") == 0)
    return render(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
    orvload::CHostModule module;
    std::string error;
    if (!module.load(argv[2], error)) {
      std::cerr << "orvload: " << error << "\n";
      return 1;
    }
    return printInfo(module);
  }
  if (argc == 2 && argv[1][0] != '-')
    return legacy(argv[1]);
  std::cerr << "usage: orvload MODULE | info MODULE | check MODULE [--seed N] | render [options] IN.wav OUT.wav\n";
  return 2;
}
