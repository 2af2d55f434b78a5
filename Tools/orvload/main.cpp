// orvload: a VST3 host of our own for tests and renders. It links only the
// SDK (never the library) and sees a module only through what it exports.
//
//   orvload info MODULE         the factory, its classes, and the first effect's
//                               buses, parameters and programs
//   orvload MODULE              the same as info (start-up, the factory and
//                               the module's log)
//   orvload check MODULE [--seed N]
//                               the checks a validator makes of a plug-in
//   orvload render [--module MODULE] [--preset NAME] [--param NAME=TEXT]...
//                  [--block N] [--64] [--tempo BPM] [--no-tempo] [--tail SECONDS]
//                  [--preroll SECONDS] IN.wav OUT.wav
//                               renders IN.wav through the plug-in
//   orvload impulse OUT.wav [--rate HZ] [--seconds S] [--channels N]
//                               writes a unit impulse on the first channel
//   orvload echoes FILE.wav [--count N] [--threshold T]
//                               lists the echoes (peaks) of a rendered impulse
//
// MODULE is the .so or its ".vst3" bundle folder. The module's log reaches
// this program through the file named by ORV_LOG_FILE, which is set to a
// temporary file unless the caller set it.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "CComponentHandler.h"
#include "CEchoScan.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CPluginInstance.h"
#include "CRenderer.h"
#include "CValidator.h"
#include "CWavFile.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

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

std::string ascii(const TChar* text) {
  std::string out;
  for (int i = 0; i < 128 && text[i] != 0; ++i)
    out.push_back(text[i] < 128 ? char(text[i]) : '?');
  return out;
}

void printInstance(IPluginFactory* factory) {
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  orvload::CPluginInstance plugin(factory, host, handler);
  std::string error;
  if (!plugin.create(error)) {
    std::cout << "instance: " << error << "\n";
    plugin.destroy();
    return;
  }
  for (BusDirection dir : {kInput, kOutput})
    for (int32 b = 0; b < plugin.busCount(dir); ++b) {
      BusInfo bus{};
      plugin.component->getBusInfo(kAudio, dir, b, bus);
      std::cout << (dir == kInput ? "input " : "output ") << b << ": \"" << ascii(bus.name) << "\", "
                << plugin.channels(dir, b) << " channels\n";
    }
  IEditController* c = plugin.controller;
  for (int32 i = 0; i < c->getParameterCount(); ++i) {
    ParameterInfo info{};
    if (c->getParameterInfo(i, info) != kResultTrue)
      continue;
    String128 text{};
    c->getParamStringByValue(info.id, c->getParamNormalized(info.id), text);
    std::cout << "parameter " << info.id << ": \"" << ascii(info.title) << "\" = \"" << ascii(text) << "\""
              << (info.units[0] != 0 ? " (" + ascii(info.units) + ")" : "") << ", steps " << info.stepCount
              << ", flags 0x" << std::hex << info.flags << std::dec << "\n";
  }
  IUnitInfo* units = nullptr;
  if (plugin.component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units)) == kResultOk) {
    for (int32 l = 0; l < units->getProgramListCount(); ++l) {
      ProgramListInfo list{};
      if (units->getProgramListInfo(l, list) != kResultOk)
        continue;
      for (int32 p = 0; p < list.programCount; ++p) {
        String128 name{};
        if (units->getProgramName(list.id, p, name) == kResultOk)
          std::cout << "program " << p << ": \"" << ascii(name) << "\"\n";
      }
    }
    units->release();
  }
  plugin.destroy();
}

int printInfo(const char* path) {
  CLogFile log;
  orvload::CHostModule module;
  std::string error;
  if (!module.load(path, error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  IPluginFactory* factory = module.factory();
  PFactoryInfo info;
  factory->getFactoryInfo(&info);
  std::cout << "factory: " << info.vendor << ", " << info.url << ", " << info.email << ", flags " << info.flags
            << "\n";
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    PClassInfo c;
    if (factory->getClassInfo(i, &c) == kResultOk)
      std::cout << "class " << i << ": \"" << c.name << "\", " << c.category << ", cardinality " << c.cardinality
                << "\n";
  }
  if (orvload::CPluginInstance::findEffectClass(factory) >= 0)
    printInstance(factory);
  const orvload::CHostModule::CUnload unload = module.unload();
  if (const std::string text = log.content(); !text.empty())
    std::cout << "log:\n" << text << (text.back() == '\n' ? "" : "\n");
  return unload.factoryRefsLeft == 0 && unload.closed ? 0 : 1;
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
    else if (a == "--preroll" && hasValue)
      options.prerollSeconds = std::strtod(argv[++i], nullptr);
    else if (!a.empty() && a[0] == '-') {
      std::cerr << "orvload: unknown option " << a << "\n";
      return 2;
    } else
      files.push_back(a);
  }
  if (files.size() != 2) {
    std::cerr << "usage: orvload render [--module MODULE] [--preset NAME] [--param NAME=TEXT]... [--block N] "
                 "[--64] [--tempo BPM] [--no-tempo] [--tail SECONDS] [--preroll SECONDS] IN.wav OUT.wav\n";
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

// A unit impulse at frame 0 of the first channel, silence elsewhere.
int impulse(int argc, char** argv) {
  orvload::CWavFile file;
  file.rate = 44100;
  file.channels = 2;
  double seconds = 4.0;
  std::string path;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--rate" && hasValue)
      file.rate = std::atoi(argv[++i]);
    else if (a == "--seconds" && hasValue)
      seconds = std::strtod(argv[++i], nullptr);
    else if (a == "--channels" && hasValue)
      file.channels = std::atoi(argv[++i]);
    else if (path.empty() && !a.empty() && a[0] != '-')
      path = a;
    else {
      path.clear();
      break;
    }
  }
  const double frames = std::floor(seconds * file.rate);
  if (path.empty() || file.rate < 1 || file.rate > 768000 || file.channels < 1 || file.channels > 8 ||
      !(frames >= 1 && frames <= 3600.0 * 768000)) {
    std::cerr << "usage: orvload impulse OUT.wav [--rate 1..768000] [--seconds S] [--channels 1..8]\n";
    return 2;
  }
  file.samples.assign(size_t(frames) * size_t(file.channels), 0.0);
  file.samples[0] = 1.0;
  if (std::string why = file.write(path, false); !why.empty()) {
    std::cerr << "orvload: " << why << "\n";
    return 1;
  }
  return 0;
}

int echoes(int argc, char** argv) {
  size_t count = 8;
  double threshold = 1e-3;
  std::string path;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--count" && hasValue)
      count = size_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--threshold" && hasValue)
      threshold = std::strtod(argv[++i], nullptr);
    else if (path.empty() && !a.empty() && a[0] != '-')
      path = a;
    else {
      path.clear();
      break;
    }
  }
  if (path.empty() || !(threshold > 0.0)) {
    std::cerr << "usage: orvload echoes FILE.wav [--count N] [--threshold T]\n";
    return 2;
  }
  orvload::CWavFile file;
  if (std::string why = file.read(path); !why.empty()) {
    std::cerr << "orvload: " << why << "\n";
    return 1;
  }
  for (const orvload::CEchoScan::CEcho& e : orvload::CEchoScan::find(file, threshold, 32, count))
    std::cout << "  " << orvload::CEchoScan::describe(e, file.channels, file.rate) << "\n";
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "check")
    return check(argc, argv);
  if (command == "render")
    return render(argc, argv);
  if (command == "impulse")
    return impulse(argc, argv);
  if (command == "echoes")
    return echoes(argc, argv);
  if (command == "info" && argc == 3)
    return printInfo(argv[2]);
  if (argc == 2 && !command.empty() && command[0] != '-')
    return printInfo(argv[1]);
  std::cerr << "usage: orvload [info] MODULE | check MODULE [--seed N] | render [options] IN.wav OUT.wav\n"
               "       | impulse OUT.wav [options] | echoes FILE.wav [options]\n";
  return 2;
}
