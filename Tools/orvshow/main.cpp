// orvshow: the product's editor without a display. An instance of the
// product in this process, its editor view attached to the headless display
// as a host would attach it, and the main window written as an RGB PNG:
// by default the headless render of the window's views, with
// --window-layer the pixels the window layer presented into the headless
// window.
//
//   orvshow [--scale F] [--sectors N] [--open TEMPLATE] [--param NAME=TEXT]... [--window-layer] OUT.png
//
// The library's log goes to stderr.

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Audio/VST/CAudioWrapperVST3.h"
#include "CComponentHandler.h"
#include "CEditRunLoop.h"
#include "CHostApplication.h"
#include "CHostUnknown.h"
#include "ParameterText.h"
#include "Core/CApplication.h"
#include "Core/CConsole.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowHeadless.h"
#include "PngWriter.h"
#include "Core/EmbeddedResourceRow.h"
#include "TandemEcho/CAudioWrapperVST3Editor.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"
#include "UI/CHeadlessRender.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

const char* const kUsage =
    "usage: orvshow [--scale F] [--sectors N] [--open TEMPLATE] [--param NAME=TEXT]... [--window-layer] OUT.png\n"
    "  --scale F        display scale (backing factor) from 1 to 3 (default 1)\n"
    "  --sectors N      render the window in N sectors side by side (default 1)\n"
    "  --open TEMPLATE  the window of a run-time template instead of the main window\n"
    "  --param N=TEXT   set parameter N by its text before the render\n"
    "  --window-layer   the window layer's picture instead of the headless render\n";

// The host's frame: the run loop, and resizes answered with onSize.
class CShowFrame final : public orvload::CHostUnknown<IPlugFrame> {
public:
  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* size) override {
    if (view == nullptr || size == nullptr)
      return kInvalidArgument;
    return view->onSize(size);
  }
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
      return loop.queryInterface(iid, obj);
    return CHostUnknown::queryInterface(iid, obj);
  }
  orvload::CEditRunLoop loop;
};

// The log, a line each, on stderr.
class CStderrConsole final : public orv::CConsole {
public:
  void clear() override {}
  void addText(const char* text) override { std::fprintf(stderr, "%s\n", text); }
};

void printError(orv::CError* error) {
  for (int32_t i = 0; i < error->lineCount(); ++i)
    std::fprintf(stderr, "orvshow: %s\n", orv::CString::copyNarrow(error->line(i)).narrowData());
  orv::CError::release(error);
}

struct COptions {
  std::string open;
  double scale = 1.0;
  int sectors = 1;
  bool windowLayer = false;
  std::vector<std::pair<std::string, std::string>> params;
  std::string out;
};

bool parse(int argc, char** argv, COptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      error.clear();
      return false;
    }
    if (a == "--window-layer") {
      o.windowLayer = true;
    } else if (a == "--scale" && hasValue) {
      char* end = nullptr;
      o.scale = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != 0 || !(o.scale >= 1.0 && o.scale <= 3.0)) {
        error = "--scale: a number from 1 to 3, not '" + std::string(argv[i]) + "'";
        return false;
      }
    } else if (a == "--sectors" && hasValue) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != 0 || n < 1 || n > 64) {
        error = "--sectors: a whole number from 1 to 64, not '" + std::string(argv[i]) + "'";
        return false;
      }
      o.sectors = int(n);
    } else if (a == "--open" && hasValue) {
      o.open = argv[++i];
    } else if (a == "--param" && hasValue) {
      const std::string p = argv[++i];
      const size_t eq = p.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--param: NAME=TEXT, not '" + p + "'";
        return false;
      }
      o.params.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option or missing value: " + a;
      return false;
    } else if (o.out.empty()) {
      o.out = a;
    } else {
      error = "one output file only";
      return false;
    }
  }
  if (o.out.empty()) {
    error = "no output file";
    return false;
  }
  return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

// The headless window's B, G, R, X framebuffer as R, G, B, X.
bool fromFramebuffer(const orv::plat::CNativeWindowHeadless& window, orv::CLinearBitmap& out) {
  const int32_t w = window.pixelWidth(), h = window.pixelHeight();
  if (orv::CError* err = out.resize(w, h, true)) {
    orv::logAndRelease(err);
    return false;
  }
  const std::vector<uint8_t>& fb = window.framebuffer();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* s = &fb[(size_t(y) * w + x) * 4];
      uint8_t* d = out.pixel(x, y);
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  return true;
}

int show(const COptions& o) {
  orv::plat::CMainLoop& loop = orv::plat::CMainLoop::instance();
  loop.setMainThread(pthread_self());
  orv::plat::CHeadlessDisplay::instance().setBackingFactor(o.scale);
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  FUnknown* unknown = orv::vst::CAudioWrapperVST3::createInstance(nullptr);
  IComponent* component = nullptr;
  IEditController* controller = nullptr;
  if (unknown == nullptr || unknown->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
      component->initialize(static_cast<IHostApplication*>(&host)) != kResultOk ||
      unknown->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk) {
    std::fprintf(stderr, "orvshow: the product's instance cannot be made\n");
    if (component != nullptr) {
      component->terminate();
      component->release();
    }
    if (unknown != nullptr)
      unknown->release();
    return 1;
  }
  controller->setComponentHandler(&handler);
  int status = 0;
  std::string error;
  for (const auto& [name, text] : o.params)
    if (!orvload::setParameterByText(controller, name, text, error)) {
      std::fprintf(stderr, "orvshow: --param %s=%s: %s\n", name.c_str(), text.c_str(), error.c_str());
      status = 2;
      break;
    }
  orv::CAudioWrapperVST3Editor::registerFactory();
  IPlugView* view = status == 0 ? controller->createView(ViewType::kEditor) : nullptr;
  CShowFrame frame;
  bool attached = false;
  if (status == 0 && view == nullptr) {
    std::fprintf(stderr, "orvshow: the product gives no editor\n");
    status = 1;
  }
  if (view != nullptr) {
    view->setFrame(&frame);
    // Any id: the headless display makes the host's window.
    attached = view->attached(reinterpret_cast<void*>(uintptr_t(0x200001)), kPlatformTypeX11EmbedWindowID) == kResultOk;
    if (!attached) {
      std::fprintf(stderr, "orvshow: the interface does not load\n");
      status = 1;
    }
  }
  orv::CLinearBitmap picture;
  if (attached) {
    auto* editor = static_cast<orv::CAudioWrapperVST3Editor*>(view);
    orv::CWindowRenderer* renderer = editor->getWindowRenderer();
    orv::CView* root = renderer != nullptr ? dynamic_cast<orv::CView*>(renderer->getParent()) : nullptr;
    if (!o.open.empty()) {
      // The template's window opens under "ui" as it is made.
      orv::CObject* ui = editor->getInterfaceRoot()->findObject(orv::CString("ui"));
      orv::CObject* made = nullptr;
      orv::CError* err = ui != nullptr ? ui->createChild(made, orv::CString(o.open.c_str()), orv::CString("orvshow-window"),
                                                         true, nullptr, nullptr)
                                       : ORV_ERROR(nullptr, orv::CString(), "The interface has no \"ui\".");
      root = dynamic_cast<orv::CView*>(made);
      renderer = orv::CWindowRenderer::ofView(root);
      if (err != nullptr) {
        printError(err);
        root = nullptr;
        status = 1;
      } else if (root == nullptr || renderer == nullptr) {
        std::fprintf(stderr, "orvshow: the template '%s' is not a window\n", o.open.c_str());
        root = nullptr;
        status = 1;
      }
    }
    // The exposure an X server sends when the window is mapped is the first
    // paint; the render ticks and the loop's turns then paint what changed.
    if (auto* native = renderer != nullptr ? dynamic_cast<orv::plat::CNativeWindowHeadless*>(renderer->getNativeWindow())
                                           : nullptr)
      native->injectExpose(orv::plat::CDisplay::CFrame{0, 0, native->frame().width, native->frame().height});
    for (int i = 0; i < 3 && renderer != nullptr; ++i) {
      orv::logAndRelease(renderer->runEvent(orv::CString("render-timer")));
      loop.runTurns();
    }
    if (root == nullptr) {
      if (status == 0)
        std::fprintf(stderr, "orvshow: the main window is missing\n");
      status = 1;
    } else if (o.windowLayer) {
      auto* native = dynamic_cast<orv::plat::CNativeWindowHeadless*>(renderer->getNativeWindow());
      if (native == nullptr || native->presents() == 0 || !fromFramebuffer(*native, picture)) {
        std::fprintf(stderr, "orvshow: the window layer presented nothing\n");
        status = 1;
      }
    } else {
      const int32_t width = root->getArea().getPixelRect().width;
      const int32_t sector = o.sectors > 1 ? (width + o.sectors - 1) / o.sectors : 0;
      if (orv::CError* err = orv::CHeadlessRender::render(root, picture, sector, 0)) {
        printError(err);
        status = 1;
      }
    }
  }
  if (status == 0) {
    std::string png;
    if (orv::CError* err = orv::tool::encodePng(picture, png)) {
      printError(err);
      status = 1;
    } else if (!writeFile(o.out, png)) {
      std::fprintf(stderr, "orvshow: cannot write %s\n", o.out.c_str());
      status = 1;
    }
  }
  if (view != nullptr) {
    if (attached)
      view->removed();
    view->setFrame(nullptr);
    view->release();
  }
  controller->setComponentHandler(nullptr);
  controller->release();
  component->terminate();
  component->release();
  unknown->release();
  loop.reset();
  return status;
}

} // namespace

int main(int argc, char** argv) {
  COptions options;
  std::string error;
  if (!parse(argc, argv, options, error)) {
    if (!error.empty())
      std::fprintf(stderr, "orvshow: %s\n", error.c_str());
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  CStderrConsole console;
  orv::console = &console;
  orv::CApplication::startLibrary(orv::getProductIdentity());
  // As the module starts: the product's creators and resources, then the
  // application.
  orv::CApplication::setModuleTables(orv::getCreatorTables(), orv::EmbeddedResourceTable);
  if (orv::CError* err = orv::createApplication()) {
    printError(err);
    orv::console = nullptr;
    return 1;
  }
  const int status = show(options);
  orv::finalizeApplication();
  if (orv::CObject* shared = orv::CObject::getSharedRoot()) {
    orv::CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  orv::console = nullptr;
  return status;
}
