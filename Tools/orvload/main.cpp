// orvload: a VST3 host of our own for tests and renders. It links only the
// SDK (never the library) and sees a module only through what it exports.
// Its commands (info, check, render, impulse, echoes, edit, snapshot) and their options
// are in the usage texts below; "orvload COMMAND --help" prints one.
//
// MODULE is the .so or its ".vst3" bundle folder. The module's log reaches
// this program through the file named by ORV_LOG_FILE, which is set to a
// temporary file unless the caller set it. A bad command line gets one
// line of reason and exit code 2, before any file is read or written; a
// module, file or plug-in that fails gives 1.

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
#include "CEditHost.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "COptionReader.h"
#include "CPluginInstance.h"
#include "CRenderer.h"
#include "CSnapshot.h"
#include "CValidator.h"
#include "CWavFile.h"
#include "CXvfb.h"
#include "ParameterText.h"
#include "PngRgb.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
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

using orvload::ascii;

// Each command's usage, printed by --help.
const char* const kInfoUsage =
    "usage: orvload info MODULE   (or: orvload MODULE)\n"
    "  Lists the factory and its classes, then the first effect's buses, its\n"
    "  parameters (title, current text, range, unit, steps, flags) and its\n"
    "  programs, and what the module logged.\n";
const char* const kCheckUsage =
    "usage: orvload check MODULE [--seed N]\n"
    "  Runs the checks a validator makes of a plug-in and prints one line each.\n"
    "  --seed N   seed of the random automation, 0 to 4294967295 (default 1)\n";
const char* const kRenderUsage =
    "usage: orvload render [--module MODULE] [--preset NAME] [--param NAME=TEXT]... [--block N] [--64]\n"
    "                      [--tempo BPM] [--no-tempo] [--tail SECONDS] [--preroll SECONDS] IN.wav OUT.wav\n"
    "  Renders IN.wav (mono or stereo, its own rate) through the plug-in into OUT.wav\n"
    "  (32-bit float, or 64-bit with --64).\n"
    "  --module MODULE    the bundle or .so (default: the TandemEcho.vst3 of this build)\n"
    "  --preset NAME      a program by its name; an unknown name lists them\n"
    "  --param NAME=TEXT  a parameter by its title, set as a host user types it;\n"
    "                     an unknown title lists them\n"
    "  --block N          samples per block, 1 to 65536 (default 512)\n"
    "  --64               64-bit processing and output\n"
    "  --tempo BPM        the host tempo, 1 to 1000 (default 120)\n"
    "  --no-tempo         no valid tempo in the process context\n"
    "  --tail SECONDS     rendered past the input's end, 0 to 120 (default: the tail\n"
    "                     the plug-in reports for its settings, at most 30 s)\n"
    "  --preroll SECONDS  silence played first and dropped, 0 to 60 (default 0.5)\n"
    "  Exit code 2 for a bad command line (nothing is written), 1 when the module,\n"
    "  a file or the plug-in fails.\n";
const char* const kImpulseUsage =
    "usage: orvload impulse OUT.wav [--rate HZ] [--seconds S] [--channels N]\n"
    "  Writes a unit impulse at the first sample of the first channel, silence elsewhere.\n"
    "  --rate HZ      1 to 768000 (default 44100)\n"
    "  --seconds S    more than 0 up to 600 (default 4)\n"
    "  --channels N   1 to 8 (default 2)\n";
const char* const kEchoesUsage =
    "usage: orvload echoes FILE.wav [--count N] [--threshold T]\n"
    "  Lists the echoes (peaks) of a rendered impulse: channel, sample, time, level.\n"
    "  --count N       at most N echoes, 1 to 1000000 (default 8)\n"
    "  --threshold T   the smallest level listed, more than 0 up to 1000 (default 0.001)\n";

const char* const kEditUsage =
    "usage: orvload edit MODULE [--seconds N]\n"
    "  Opens the plug-in's editor in a window of its own on $DISPLAY, prints the\n"
    "  window's X id (\"host window 0x...\"), then one line per call the plug-in\n"
    "  makes to the host (beginEdit ID, performEdit ID VALUE, endEdit ID,\n"
    "  restartComponent FLAGS), until the window is closed or N seconds pass.\n"
    "  --seconds N   0 to 86400 (default 0: until the window is closed)\n"
    "  Exit code 2 for a bad command line, 1 when the module, the display or the\n"
    "  editor fails.\n";

// The end of a command that read its arguments: a fault's reason on one
// line and 2, or -1 to go on.
int optionsEnd(const orvload::COptionReader& args) {
  if (!args.failed())
    return -1;
  std::cerr << "orvload: " << args.error() << "\n";
  return 2;
}

bool isHelp(const std::string& a) {
  return a == "--help" || a == "-h";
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
    auto text = [&](ParamValue v) {
      String128 t{};
      c->getParamStringByValue(info.id, v, t);
      std::string quoted(1, '"');
      quoted += ascii(t);
      quoted += '"';
      return quoted;
    };
    std::cout << "parameter " << info.id << ": \"" << ascii(info.title) << "\" = "
              << text(c->getParamNormalized(info.id)) << ", " << text(0.0) << " to " << text(1.0)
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

int printInfo(const std::string& path) {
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

// argv[first] on: the module and --help.
int info(int argc, char** argv, int first) {
  orvload::COptionReader args(argc, argv, first);
  std::string path;
  for (std::string a; args.next(a);) {
    if (isHelp(a)) {
      std::cout << kInfoUsage;
      return 0;
    }
    if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of info");
    else if (!path.empty())
      args.fail("info takes one MODULE");
    else
      path = a;
  }
  if (!args.failed() && path.empty())
    args.fail("info wants a MODULE");
  if (const int end = optionsEnd(args); end >= 0)
    return end;
  return printInfo(path);
}

int check(int argc, char** argv) {
  orvload::COptionReader args(argc, argv, 2);
  std::string path;
  int64_t seed = 1;
  for (std::string a; args.next(a);) {
    if (isHelp(a)) {
      std::cout << kCheckUsage;
      return 0;
    }
    if (a == "--seed")
      args.integer(0, 4294967295, seed);
    else if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of check");
    else if (!path.empty())
      args.fail("check takes one MODULE");
    else
      path = a;
  }
  if (!args.failed() && path.empty())
    args.fail("check wants a MODULE");
  if (const int end = optionsEnd(args); end >= 0)
    return end;
  CLogFile log;
  orvload::CHostModule module;
  std::string error;
  if (!module.load(path, error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  orvload::CValidator validator(module, uint32_t(seed));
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
  orvload::COptionReader args(argc, argv, 2);
  for (std::string a; args.next(a);) {
    int64_t whole = 0;
    if (isHelp(a)) {
      std::cout << kRenderUsage;
      return 0;
    }
    if (a == "--module")
      args.text(modulePath);
    else if (a == "--preset")
      args.text(options.preset);
    else if (a == "--param") {
      std::string p;
      if (!args.text(p))
        continue;
      const size_t eq = p.find('=');
      if (eq == std::string::npos || eq == 0)
        args.fail("--param wants NAME=TEXT, not \"" + p + "\"");
      else
        options.params.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    } else if (a == "--block") {
      if (args.integer(1, 65536, whole))
        options.block = int32_t(whole);
    } else if (a == "--64")
      options.use64 = true;
    else if (a == "--tempo")
      args.real(1.0, 1000.0, "BPM", options.tempo);
    else if (a == "--no-tempo")
      options.tempoValid = false;
    else if (a == "--tail")
      args.real(0.0, 120.0, "seconds", options.tailSeconds);
    else if (a == "--preroll")
      args.real(0.0, 60.0, "seconds", options.prerollSeconds);
    else if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of render");
    else
      files.push_back(a);
  }
  if (!args.failed() && files.size() != 2)
    args.fail("render wants IN.wav and OUT.wav, not " + std::to_string(files.size()) +
              " files (see orvload render --help)");
  if (const int end = optionsEnd(args); end >= 0)
    return end;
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
  // The largest impulse file: 2^27 samples (512 MB of floats).
  constexpr double kMostSamples = 134217728.0;
  orvload::CWavFile file;
  file.rate = 44100;
  file.channels = 2;
  double seconds = 4.0;
  std::string path;
  orvload::COptionReader args(argc, argv, 2);
  for (std::string a; args.next(a);) {
    int64_t whole = 0;
    if (isHelp(a)) {
      std::cout << kImpulseUsage;
      return 0;
    }
    if (a == "--rate") {
      if (args.integer(1, 768000, whole))
        file.rate = int(whole);
    } else if (a == "--seconds")
      args.real(0.0, 600.0, "seconds", seconds, true);
    else if (a == "--channels") {
      if (args.integer(1, 8, whole))
        file.channels = int(whole);
    } else if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of impulse");
    else if (!path.empty())
      args.fail("impulse takes one OUT.wav");
    else
      path = a;
  }
  const double frames = std::floor(seconds * file.rate);
  if (!args.failed() && path.empty())
    args.fail("impulse wants OUT.wav");
  if (!args.failed() && frames < 1.0)
    args.fail("--seconds " + std::to_string(seconds) + " at " + std::to_string(file.rate) + " Hz is not one frame");
  if (!args.failed() && frames * file.channels > kMostSamples)
    args.fail("an impulse of " + std::to_string(seconds) + " s at " + std::to_string(file.rate) + " Hz on " +
              std::to_string(file.channels) + " channels holds more than 134217728 samples");
  if (const int end = optionsEnd(args); end >= 0)
    return end;
  file.samples.assign(size_t(frames) * size_t(file.channels), 0.0);
  file.samples[0] = 1.0;
  if (std::string why = file.write(path, false); !why.empty()) {
    std::cerr << "orvload: " << why << "\n";
    return 1;
  }
  return 0;
}

int echoes(int argc, char** argv) {
  int64_t count = 8;
  double threshold = 1e-3;
  std::string path;
  orvload::COptionReader args(argc, argv, 2);
  for (std::string a; args.next(a);) {
    if (isHelp(a)) {
      std::cout << kEchoesUsage;
      return 0;
    }
    if (a == "--count")
      args.integer(1, 1000000, count);
    else if (a == "--threshold")
      args.real(0.0, 1000.0, "", threshold, true);
    else if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of echoes");
    else if (!path.empty())
      args.fail("echoes takes one FILE.wav");
    else
      path = a;
  }
  if (!args.failed() && path.empty())
    args.fail("echoes wants FILE.wav");
  if (const int end = optionsEnd(args); end >= 0)
    return end;
  orvload::CWavFile file;
  if (std::string why = file.read(path); !why.empty()) {
    std::cerr << "orvload: " << why << "\n";
    return 1;
  }
  for (const orvload::CEchoScan::CEcho& e : orvload::CEchoScan::find(file, threshold, 32, size_t(count)))
    std::cout << "  " << orvload::CEchoScan::describe(e, file.channels, file.rate) << "\n";
  return 0;
}

int edit(int argc, char** argv) {
  orvload::COptionReader args(argc, argv, 2);
  std::string path;
  double seconds = 0.0;
  for (std::string a; args.next(a);) {
    if (isHelp(a)) {
      std::cout << kEditUsage;
      return 0;
    }
    if (a == "--seconds")
      args.real(0.0, 86400.0, "seconds", seconds);
    else if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of edit");
    else if (!path.empty())
      args.fail("edit takes one MODULE");
    else
      path = a;
  }
  if (!args.failed() && path.empty())
    args.fail("edit wants a MODULE");
  if (const int end = optionsEnd(args); end >= 0)
    return end;

  CLogFile log;
  orvload::CHostModule module;
  std::string error;
  if (!module.load(path, error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  int status = 1;
  {
    orvload::CHostApplication host;
    orvload::CComponentHandler handler;
    orvload::CPluginInstance plugin(module.factory(), host, handler);
    orvload::CEditHost window;
    if (!plugin.create(error)) {
      std::cerr << "orvload: " << error << "\n";
    } else if (IPlugView* view = plugin.controller->createView(ViewType::kEditor); view == nullptr) {
      std::cerr << "orvload: the plug-in has no editor\n";
    } else {
      ViewRect size;
      if (view->getSize(&size) != kResultTrue || size.getWidth() <= 0 || size.getHeight() <= 0)
        size = ViewRect(0, 0, 400, 300);
      if (!window.open(size.getWidth(), size.getHeight(), "orvload edit", error)) {
        std::cerr << "orvload: " << error << "\n";
      } else {
        std::cout << "host window 0x" << std::hex << window.window() << std::dec << std::endl;
        handler.echoTo(&std::cout);
        if (!window.attach(view, error)) {
          std::cerr << "orvload: " << error << "\n";
        } else {
          window.run(seconds);
          window.detach();
          if (window.isGone())
            std::cerr << "orvload: the host window was destroyed or the X connection broke\n";
          else
            status = 0;
        }
        handler.echoTo(nullptr);
        window.close();
      }
      view->release();
    }
    plugin.destroy();
  }
  const orvload::CHostModule::CUnload unload = module.unload();
  if (status == 0 && (unload.factoryRefsLeft != 0 || !unload.closed)) {
    std::cerr << "orvload: the module kept " << unload.factoryRefsLeft << " factory references or stayed loaded\n";
    status = 1;
  }
  if (status != 0)
    if (const std::string text = log.content(); !text.empty())
      std::cerr << "log:\n" << text << (text.back() == '\n' ? "" : "\n");
  return status;
}

const char* const kSnapshotUsage =
    "usage: orvload snapshot MODULE OUT.png [--scale F] [--display :N]\n"
    "  Opens the plug-in's editor on a private Xvfb (found on PATH) or on the\n"
    "  display given, with Xft.dpi 96 x F, waits until three reads of its window\n"
    "  50 ms apart are equal (at most 5 s) and writes the window as an RGB PNG.\n"
    "  --scale F       the desktop scale, 1 to 3 (default 1)\n"
    "  --display :N    an X display to use instead of a private Xvfb (its Xft.dpi\n"
    "                  is put back afterwards)\n"
    "  Exit code 2 for a bad command line, 1 when the module, the display or the\n"
    "  editor fails or the picture does not settle.\n";

int snapshot(int argc, char** argv) {
  orvload::COptionReader args(argc, argv, 2);
  std::string path, out, display;
  double scale = 1.0;
  for (std::string a; args.next(a);) {
    if (isHelp(a)) {
      std::cout << kSnapshotUsage;
      return 0;
    }
    if (a == "--scale")
      args.real(1.0, 3.0, "scale", scale);
    else if (a == "--display")
      args.text(display);
    else if (orvload::COptionReader::isOption(a))
      args.fail("unknown option " + a + " of snapshot");
    else if (path.empty())
      path = a;
    else if (out.empty())
      out = a;
    else
      args.fail("snapshot takes one MODULE and one OUT.png");
  }
  if (!args.failed() && out.empty())
    args.fail("snapshot wants a MODULE and an OUT.png");
  if (!args.failed() && !display.empty() && display[0] != ':')
    args.fail("--display wants :N, not " + display);
  if (const int end = optionsEnd(args); end >= 0)
    return end;

  std::string error;
  orvload::CXvfb server;
  if (display.empty()) {
    // Room for the window at every scale.
    if (!server.start(error, 20000, "3840x2400x24")) {
      std::cerr << "orvload: " << error << "\n";
      return 1;
    }
  } else {
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  orvload::CSnapshot x;
  if (!x.connect(error) || !x.setScale(scale, error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  CLogFile log;
  orvload::CHostModule module;
  if (!module.load(path, error)) {
    std::cerr << "orvload: " << error << "\n";
    return 1;
  }
  int status = 1;
  {
    orvload::CHostApplication host;
    orvload::CComponentHandler handler;
    orvload::CPluginInstance plugin(module.factory(), host, handler);
    orvload::CEditHost window;
    if (!plugin.create(error)) {
      std::cerr << "orvload: " << error << "\n";
    } else if (IPlugView* view = plugin.controller->createView(ViewType::kEditor); view == nullptr) {
      std::cerr << "orvload: the plug-in has no editor\n";
    } else {
      ViewRect size;
      if (view->getSize(&size) != kResultTrue || size.getWidth() <= 0 || size.getHeight() <= 0)
        size = ViewRect(0, 0, 400, 300);
      if (!window.open(size.getWidth(), size.getHeight(), "orvload snapshot", error) || !window.attach(view, error)) {
        std::cerr << "orvload: " << error << "\n";
      } else {
        // The editor's window, read until three reads 50 ms apart agree.
        std::vector<uint8_t> last, now;
        int32_t w = 0, h = 0, lastW = -1, lastH = -1;
        int same = 0;
        const uint64_t end = orvload::CEditRunLoop::nowMs() + 5000;
        bool read = false;
        while (same < 3 && orvload::CEditRunLoop::nowMs() < end) {
          window.run(0.05);
          read = x.read(x.pluginWindow(window.window()), now, w, h, error);
          if (!read)
            continue;
          same = now == last && w == lastW && h == lastH ? same + 1 : 1;
          last.swap(now);
          lastW = w;
          lastH = h;
        }
        std::string png;
        if (same < 3) {
          std::cerr << "orvload: the editor's picture did not settle within 5 s"
                    << (read ? "" : ": " + error) << "\n";
        } else if (!orv::tool::encodeRgbPng(last.data(), lastW, lastH, size_t(lastW) * 3, 3, png, 9, error)) {
          std::cerr << "orvload: " << error << "\n";
        } else if (std::ofstream file(out, std::ios::binary); !file.write(png.data(), std::streamsize(png.size()))) {
          std::cerr << "orvload: cannot write " << out << "\n";
        } else {
          status = 0;
        }
        window.detach();
      }
      window.close();
      view->release();
    }
    plugin.destroy();
  }
  const orvload::CHostModule::CUnload unload = module.unload();
  if (status == 0 && (unload.factoryRefsLeft != 0 || !unload.closed)) {
    std::cerr << "orvload: the module kept " << unload.factoryRefsLeft << " factory references or stayed loaded\n";
    status = 1;
  }
  if (status != 0)
    if (const std::string text = log.content(); !text.empty())
      std::cerr << "log:\n" << text << (text.back() == '\n' ? "" : "\n");
  return status;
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
  if (command == "info")
    return info(argc, argv, 2);
  if (command == "edit")
    return edit(argc, argv);
  if (command == "snapshot")
    return snapshot(argc, argv);
  const char* const kUsage =
      "usage: orvload info MODULE | check MODULE [--seed N] | render [options] IN.wav OUT.wav\n"
      "       | impulse OUT.wav [options] | echoes FILE.wav [options] | edit MODULE [--seconds N]\n"
      "       | snapshot MODULE OUT.png [--scale F] [--display :N]\n"
      "  orvload COMMAND --help prints the usage and options of one command.\n";
  if (isHelp(command) || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (!command.empty() && !orvload::COptionReader::isOption(command))
    return info(argc, argv, 1);
  std::cerr << kUsage;
  return 2;
}
