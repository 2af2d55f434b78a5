// Full redraws of the product's editor window (800 x 480) and of a 1000 x
// 600 scene (the product's panels, 23 knob-sized pictures, 60 captions) at
// scales 1 and 2, with the workers the render pass's rule picks and with 0
// and 4 forced, split into preparation, sprites, sector paint and present;
// one knob-sized view changed, from the render tick to the present done at
// the server. Presentation into a window of a private Xvfb (Tests/Support/CXvfb.h):
// a frame of 1000 x 600 and of 2000 x 1200 pixels by MIT-SHM and by
// xcb_put_image, the word swizzle of one frame against a byte loop, and
// the 2 x 2 halving of a 2000 x 1200 frame. Each MIT-SHM present waits for
// the server to have read the one before, so a row is the present's full
// cost. The times measured when presentation was designed are printed
// beside the rows. The product's editor opened in-process on the same
// server: its window presented by MIT-SHM and by xcb_put_image, the cold
// open (attach to the first present), the resident set of one more open
// editor at scales 1 and 2 and its growth over 20 open and close cycles,
// each beside its goal.

#include "Audio/VST/CAudioWrapperVST3.h"
#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostUnknown.h"
#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowXcb.h"
#include "Platform/CPixelRows.h"
#include "Platform/CXcbDisplay.h"
#include "Platform/CXcbPresenter.h"
#include "Products/ProductApplication.h"
#include "Support/CFakeRunLoop.h"
#include "Support/CXvfb.h"
#include "TandemEcho/CAudioWrapperVST3Editor.h"
#include "TandemEcho/ProductIdentity.h"
#include "UI/CHeadlessRender.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using orv::plat::CXcbPresenter;

xcb_connection_t* gConnection = nullptr;
xcb_window_t gWindow = 0;

std::vector<uint8_t> frame(int32_t w, int32_t h) {
  std::vector<uint8_t> p(size_t(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = uint8_t(i * 2654435761u >> 13);
  return p;
}

void present(benchmark::State& state, int32_t w, int32_t h, bool shm, bool halve) {
  const std::vector<uint8_t> pixels = frame(w, h);
  CXcbPresenter presenter(gConnection, gWindow);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gConnection)).data;
  std::string error;
  if (!presenter.init(screen->root_visual, screen->root_depth, shm && CXcbPresenter::serverHasShm(gConnection), error) ||
      presenter.usesShm() != shm) {
    state.SkipWithError(error.empty() ? "no MIT-SHM" : error.c_str());
    return;
  }
  for (auto _ : state) {
    presenter.present(pixels.data(), w * 4, w, h, {0, 0, w, h}, halve);
    // The server's work is part of the cost: a round trip.
    free(xcb_get_input_focus_reply(gConnection, xcb_get_input_focus(gConnection), nullptr));
  }
}

void BM_PresentShm1000x600(benchmark::State& s) { present(s, 1000, 600, true, false); }
void BM_PresentPutImage1000x600(benchmark::State& s) { present(s, 1000, 600, false, false); }
void BM_PresentShm2000x1200(benchmark::State& s) { present(s, 2000, 1200, true, false); }
void BM_PresentPutImage2000x1200(benchmark::State& s) { present(s, 2000, 1200, false, false); }
void BM_PresentShmHalved2000x1200(benchmark::State& s) { present(s, 2000, 1200, true, true); }

void BM_SwizzleWords1000x600(benchmark::State& state) {
  const std::vector<uint8_t> pixels = frame(1000, 600);
  std::vector<uint8_t> out(pixels.size());
  for (auto _ : state) {
    orv::plat::CPixelRows::swizzle(pixels.data(), out.data(), 1000 * 600, false, false);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_SwizzleBytes1000x600(benchmark::State& state) {
  const std::vector<uint8_t> pixels = frame(1000, 600);
  std::vector<uint8_t> out(pixels.size());
  for (auto _ : state) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
      out[i] = pixels[i + 2];
      out[i + 1] = pixels[i + 1];
      out[i + 2] = pixels[i];
      out[i + 3] = pixels[i + 3];
    }
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_PresentShm1000x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentPutImage1000x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentShm2000x1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentPutImage2000x1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentShmHalved2000x1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwizzleWords1000x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwizzleBytes1000x600)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the product's editor

// The host's frame: the run loop, resizes answered with onSize.
class CBenchFrame final : public orvload::CHostUnknown<Steinberg::IPlugFrame> {
public:
  explicit CBenchFrame(orv::test::CFakeRunLoop* loop) noexcept : loop(loop) {}
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* size) override {
    return view != nullptr && size != nullptr ? view->onSize(size) : Steinberg::kInvalidArgument;
  }
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
      return loop->queryInterface(iid, obj);
    return CHostUnknown::queryInterface(iid, obj);
  }
  orv::test::CFakeRunLoop* loop;
};

// The host's one run loop: the display's descriptor is watched through the
// loop of the editor that opened the connection.
orv::test::CFakeRunLoop gLoop;

// One instance of the product with its editor attached to a host window of
// the bench's connection, open until the first present.
class CEditorSession {
public:
  ~CEditorSession() { close(); }
  bool open(xcb_window_t parent) {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    unknown = orv::vst::CAudioWrapperVST3::createInstance(nullptr);
    if (unknown == nullptr || unknown->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
        component->initialize(static_cast<IHostApplication*>(&host)) != kResultOk ||
        unknown->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
      return false;
    controller->setComponentHandler(&handler);
    view = controller->createView(ViewType::kEditor);
    if (view == nullptr)
      return false;
    view->setFrame(&frame);
    if (view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID) != kResultOk)
      return false;
    attached = true;
    // The server's Expose brings the first paint and present.
    for (int i = 0; i < 2000 && puts() == 0; ++i) {
      gLoop.dispatch();
      gLoop.advance(25);
      if (puts() == 0) {
        pollfd fd{xcb_get_file_descriptor(orv::plat::CXcbDisplay::instance().connection()), POLLIN, 0};
        poll(&fd, 1, 5);
      }
    }
    return puts() > 0;
  }
  void close() {
    if (view != nullptr) {
      if (attached)
        view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    view = nullptr;
    attached = false;
    if (controller != nullptr) {
      controller->setComponentHandler(nullptr);
      controller->release();
    }
    controller = nullptr;
    if (component != nullptr) {
      component->terminate();
      component->release();
    }
    component = nullptr;
    if (unknown != nullptr)
      unknown->release();
    unknown = nullptr;
  }
  orv::plat::CNativeWindowXcb* native() const {
    auto* editor = static_cast<orv::CAudioWrapperVST3Editor*>(view);
    orv::CWindowRenderer* renderer = editor != nullptr ? editor->getWindowRenderer() : nullptr;
    return renderer != nullptr ? dynamic_cast<orv::plat::CNativeWindowXcb*>(renderer->getNativeWindow()) : nullptr;
  }
  orv::CWindowRenderer* renderer() const {
    auto* editor = static_cast<orv::CAudioWrapperVST3Editor*>(view);
    return editor != nullptr ? editor->getWindowRenderer() : nullptr;
  }
  orv::CView* rootView() const {
    auto* editor = static_cast<orv::CAudioWrapperVST3Editor*>(view);
    orv::CWindowRenderer* renderer = editor != nullptr ? editor->getWindowRenderer() : nullptr;
    return renderer != nullptr ? dynamic_cast<orv::CView*>(renderer->getParent()) : nullptr;
  }
  int64_t puts() const {
    const orv::plat::CNativeWindowXcb* n = native();
    return n != nullptr ? n->putCount() : 0;
  }

private:
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  CBenchFrame frame{&gLoop};
  Steinberg::FUnknown* unknown = nullptr;
  Steinberg::Vst::IComponent* component = nullptr;
  Steinberg::Vst::IEditController* controller = nullptr;
  Steinberg::IPlugView* view = nullptr;
  bool attached = false;
};

// The process's resident set in bytes.
int64_t residentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// A mapped top-level of the "host" at (x, y).
xcb_window_t hostWindow(uint16_t width, uint16_t height, int16_t x = 0, int16_t y = 0) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gConnection)).data;
  const xcb_window_t id = xcb_generate_id(gConnection);
  xcb_create_window(gConnection, XCB_COPY_FROM_PARENT, id, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(gConnection, id);
  free(xcb_get_input_focus_reply(gConnection, xcb_get_input_focus(gConnection), nullptr));
  return id;
}

void setDpi(int dpi) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gConnection)).data;
  const std::string text = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  xcb_change_property(gConnection, XCB_PROP_MODE_REPLACE, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                      uint32_t(text.size()), text.data());
  free(xcb_get_input_focus_reply(gConnection, xcb_get_input_focus(gConnection), nullptr));
}

// The product's window (its headless render, the picture it presents) by
// MIT-SHM and by xcb_put_image, into the editor's own X window.
void presentProductWindow(benchmark::State& state, bool shm) {
  const xcb_window_t parent = hostWindow(800, 480);
  CEditorSession editor;
  orv::CLinearBitmap picture;
  orv::CView* root = editor.open(parent) ? editor.rootView() : nullptr;
  if (root == nullptr || orv::CHeadlessRender::render(root, picture, 0, 0) != nullptr) {
    state.SkipWithError("the editor does not open");
    return;
  }
  orv::plat::CXcbDisplay& display = orv::plat::CXcbDisplay::instance();
  xcb_connection_t* c = display.connection();
  CXcbPresenter presenter(c, xcb_window_t(editor.native()->nativeId()));
  std::string error;
  if (!presenter.init(display.screen()->root_visual, display.screen()->root_depth, shm && display.hasShm(), error) ||
      presenter.usesShm() != shm) {
    state.SkipWithError(error.empty() ? "no MIT-SHM" : error.c_str());
    return;
  }
  for (auto _ : state) {
    presenter.present(picture.pixels, picture.pitch, picture.width, picture.height,
                      {0, 0, picture.width, picture.height}, false);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  editor.close();
  xcb_destroy_window(gConnection, parent);
}

void BM_ProductWindowShm(benchmark::State& s) { presentProductWindow(s, true); }
void BM_ProductWindowPutImage(benchmark::State& s) { presentProductWindow(s, false); }

BENCHMARK(BM_ProductWindowShm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductWindowPutImage)->Unit(benchmark::kMillisecond);

// Cold open (attach to the first present, best of 5), the resident set one
// more open editor takes at scales 1 and 2, and the growth over 20 open and
// close cycles; each printed beside its goal.
void editorRows() {
  std::printf("\n%-34s %10s %10s\n", "editor", "measured", "goal");
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const xcb_window_t parent = hostWindow(800, 480);
    CEditorSession editor;
    const auto t0 = std::chrono::steady_clock::now();
    const bool opened = editor.open(parent);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (opened)
      best = std::min(best, ms);
    editor.close();
    xcb_destroy_window(gConnection, parent);
  }
  std::printf("%-34s %7.1f ms %7.0f ms%s\n", "cold open (attach to present)", best, 100.0, best > 100.0 ? "  over the goal" : "");
  for (int scale : {1, 2}) {
    setDpi(96 * scale);
    const xcb_window_t firstWindow = hostWindow(uint16_t(800 * scale), uint16_t(480 * scale));
    // Side by side: a window its neighbour covers gets no Expose.
    const xcb_window_t second = hostWindow(uint16_t(800 * scale), uint16_t(480 * scale), int16_t(900 * scale), 0);
    CEditorSession a, b;
    const bool first = a.open(firstWindow);
    const int64_t before = residentBytes();
    const bool opened = first && b.open(second);
    const double mb = double(residentBytes() - before) / 1e6;
    const double goal = scale == 1 ? 12.0 : 40.0;
    std::printf("memory per editor at scale %d       %7.1f MB %7.0f MB%s\n", scale, opened ? mb : -1.0, goal,
                !opened || mb > goal ? "  over the goal" : "");
    b.close();
    a.close();
    xcb_destroy_window(gConnection, firstWindow);
    xcb_destroy_window(gConnection, second);
  }
  setDpi(96);
  int64_t after1 = 0, after20 = 0;
  int opened = 0;
  for (int cycle = 1; cycle <= 20; ++cycle) {
    const xcb_window_t parent = hostWindow(800, 480);
    {
      CEditorSession editor;
      opened += editor.open(parent) ? 1 : 0;
    }
    xcb_destroy_window(gConnection, parent);
    free(xcb_get_input_focus_reply(gConnection, xcb_get_input_focus(gConnection), nullptr));
    if (cycle == 1)
      after1 = residentBytes();
    after20 = residentBytes();
  }
  const double grown = double(after20 - after1) / 1e6;
  std::printf("%-34s %7.2f MB %7.0f MB%s\n", "20 open and close cycles", grown, 1.0,
              opened < 20 ? "  not every editor opened" : grown > 1.0 ? "  over the goal" : "");
}

// ---------------------------------------------------------------- full redraws

// A child made the way a data set makes it: attributes, then init,
// postInit and initChilds.
orv::CView* addView(orv::CView* parent, const char* tag, const std::string& name,
                    const std::vector<std::pair<const char*, std::string>>& attrs) {
  orv::CObject* made = nullptr;
  orv::bench::check(parent->addChild(made, orv::CString(tag), orv::CString(name.c_str()), false));
  for (const auto& [attr, text] : attrs)
    orv::bench::check(made->setAttrStringFromDataSet(orv::CString(attr), orv::CString(text.c_str()), false));
  orv::bench::check(made->init());
  orv::bench::check(made->postInit());
  orv::bench::check(made->initChilds());
  return dynamic_cast<orv::CView*>(made);
}

// The product's window grown to 1000 x 600 units, its panels under 23
// dynamic knob-sized pictures (the "knob4" set's 74 x 74 base) and 60
// captions; the first picture.
orv::CView* buildScene(orv::CView* root) {
  orv::bench::check(root->setAttrString(orv::CString("width"), orv::CString("1000"), true));
  orv::bench::check(root->setAttrString(orv::CString("height"), orv::CString("600"), true));
  orv::CView* first = nullptr;
  for (int i = 0; i < 23; ++i) {
    const int x = 16 + (i % 8) * 122, y = 60 + (i / 8) * 180;
    orv::CView* knob = addView(root, "ui:picture", "bench-knob-" + std::to_string(i),
                               {{"placement", "overlay"},
                                {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                                {"width", "74"},
                                {"height", "74"},
                                {"z-index", "topmost 20"},
                                {"is-dynamic", "true"},
                                {"image-set", "shared::is.knob4"},
                                {"image-set-range", "BG"}});
    first = first != nullptr ? first : knob;
  }
  for (int i = 0; i < 60; ++i) {
    const int x = 12 + (i % 10) * 98, y = 140 + (i / 10) * 76;
    addView(root, "ui:caption", "bench-caption-" + std::to_string(i),
            {{"placement", "overlay"},
             {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
             {"width", "compact"},
             {"height", "compact"},
             {"z-index", "topmost 20"},
             {"font-name", "shared::font.base"},
             {"text-color", "/Text"},
             {"title", "Caption " + std::to_string(i)}});
  }
  root->getAreaGraph()->queueMeasure(&root->getArea());
  orv::bench::check(root->updateLayout());
  return first;
}

// A round trip on the editor's connection: the server has done the present.
void serverDone() {
  xcb_connection_t* c = orv::plat::CXcbDisplay::instance().connection();
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// One paint of the whole window, timed by phase; the present includes the
// server's round trip.
struct CPaintRun {
  double prepare = 0, images = 0, render = 0, present = 0, total = 0;
  int32_t workers = 0;
};

CPaintRun paintWhole(orv::CWindowRenderer& renderer, orv::CView& root) {
  const orv::CViewArea& area = root.getArea();
  orv::CAttrMap data;
  data.entry(orv::CString("x")).setReal(0);
  data.entry(orv::CString("y")).setReal(0);
  data.entry(orv::CString("width")).setReal(area.getRect().width * area.getScale().invPixelRatio);
  data.entry(orv::CString("height")).setReal(area.getRect().height * area.getScale().invPixelRatio);
  root.invalidate();
  const auto t0 = std::chrono::steady_clock::now();
  orv::logAndRelease(renderer.runEvent(orv::CString("paint"), data));
  const auto t1 = std::chrono::steady_clock::now();
  serverDone();
  const auto t2 = std::chrono::steady_clock::now();
  const orv::CWindowRenderer::CPaintTimes& times = renderer.getPaintTimes();
  CPaintRun run;
  run.prepare = double(times.prepare) * 1e-6;
  run.images = double(times.images) * 1e-6;
  run.render = double(times.render) * 1e-6;
  run.present = double(times.present) * 1e-6 + std::chrono::duration<double, std::milli>(t2 - t1).count();
  run.total = std::chrono::duration<double, std::milli>(t2 - t0).count();
  run.workers = times.workers;
  return run;
}

// The median run (by total) of count whole paints after three to warm up.
CPaintRun medianPaint(orv::CWindowRenderer& renderer, orv::CView& root, int count) {
  for (int i = 0; i < 3; ++i)
    paintWhole(renderer, root);
  std::vector<CPaintRun> runs;
  for (int i = 0; i < count; ++i)
    runs.push_back(paintWhole(renderer, root));
  std::sort(runs.begin(), runs.end(), [](const CPaintRun& a, const CPaintRun& b) { return a.total < b.total; });
  return runs[runs.size() / 2];
}

// The time from the render tick after one view changed to the present
// done at the server, median of count.
double tickToPresent(orv::CWindowRenderer& renderer, orv::CView& view, int count) {
  std::vector<double> times;
  for (int i = 0; i < count + 3; ++i) {
    view.invalidate();
    const auto t0 = std::chrono::steady_clock::now();
    orv::logAndRelease(renderer.onRenderTimer());
    orv::plat::CMainLoop::instance().runTurns();
    serverDone();
    const auto t1 = std::chrono::steady_clock::now();
    if (i >= 3)
      times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Full redraws of the product's window and of the 1000 x 600 scene at
// scales 1 and 2, with the workers the rule picks and with 0 and 4, split
// by phase; one knob of the scene changed, tick to present. Each beside its
// goal where it has one.
void redrawRows() {
  std::printf("\n%-30s %7s %8s %8s %8s %8s %8s %9s\n", "full redraw (ms, median)", "workers", "prepare", "images",
              "paint", "present", "total", "goal");
  struct Scene {
    const char* name;
    bool scene;
  };
  std::vector<std::pair<std::string, double>> ticks;
  for (const Scene& sc : {Scene{"product window 800 x 480", false}, Scene{"scene 1000 x 600", true}}) {
    for (int scale : {1, 2}) {
      setDpi(96 * scale);
      const int w = sc.scene ? 1000 : 800, h = sc.scene ? 600 : 480;
      const xcb_window_t parent = hostWindow(uint16_t(w * scale), uint16_t(h * scale));
      CEditorSession editor;
      orv::CWindowRenderer* renderer = editor.open(parent) ? editor.renderer() : nullptr;
      orv::CView* root = editor.rootView();
      if (renderer == nullptr || root == nullptr) {
        std::printf("%-30s the editor does not open\n", sc.name);
        xcb_destroy_window(gConnection, parent);
        continue;
      }
      orv::CView* knob = sc.scene ? buildScene(root) : nullptr;
      for (int forced : {-1, 0, 4}) {
        orv::CWindowRenderer::setForcedWorkers(forced);
        const CPaintRun run = medianPaint(*renderer, *root, 30);
        // The goals: the product's window with the rule's workers, the
        // scene with 4.
        double goal = -1;
        bool strict = false;
        if (!sc.scene && forced < 0)
          goal = scale == 1 ? 3.0 : 8.0;
        if (sc.scene && forced == 4) {
          goal = scale == 1 ? 4.0 : 12.0;
          strict = true;
        }
        char label[64];
        std::snprintf(label, sizeof label, "%s @%d", sc.name, scale);
        char workers[16];
        std::snprintf(workers, sizeof workers, "%s%d", forced < 0 ? "rule " : "", run.workers);
        char goalText[32] = "";
        if (goal > 0)
          std::snprintf(goalText, sizeof goalText, "%s %.0f", strict ? "<" : "<=", goal);
        const bool over = goal > 0 && (strict ? run.total >= goal : run.total > goal);
        std::printf("%-30s %7s %8.3f %8.3f %8.3f %8.3f %8.3f %9s%s\n", label, workers, run.prepare, run.images,
                    run.render, run.present, run.total, goalText, over ? "  over the goal" : "");
      }
      orv::CWindowRenderer::setForcedWorkers(-1);
      if (knob != nullptr) {
        char label[64];
        std::snprintf(label, sizeof label, "one 74 x 74 view @%d", scale);
        ticks.emplace_back(label, tickToPresent(*renderer, *knob, 50));
      }
      editor.close();
      xcb_destroy_window(gConnection, parent);
    }
  }
  setDpi(96);
  std::printf("\n%-34s %10s %10s\n", "tick to present done", "measured", "goal");
  for (const auto& [label, ms] : ticks)
    std::printf("%-34s %7.3f ms %7.1f ms%s\n", label.c_str(), ms, 0.3, label.back() == '1' && ms >= 0.3 ? "  over the goal" : "");
}

bool openWindow(std::string& error) {
  gConnection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(gConnection)) {
    error = "cannot connect to the X server";
    return false;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gConnection)).data;
  gWindow = xcb_generate_id(gConnection);
  const uint32_t events = XCB_EVENT_MASK_EXPOSURE;
  xcb_create_window(gConnection, XCB_COPY_FROM_PARENT, gWindow, screen->root, 0, 0, 2000, 1200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  xcb_map_window(gConnection, gWindow);
  xcb_flush(gConnection);
  for (int i = 0; i < 50; ++i) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(gConnection)) {
      const bool expose = (e->response_type & 0x7f) == XCB_EXPOSE;
      free(e);
      if (expose)
        return true;
    }
    pollfd fd{xcb_get_file_descriptor(gConnection), POLLIN, 0};
    poll(&fd, 1, 100);
  }
  error = "the window was never exposed";
  return false;
}

} // namespace

int main(int argc, char** argv) {
  orv::test::CXvfb xvfb;
  std::string error;
  if (!xvfb.start(error, 20000, "3840x2400x24") || !openWindow(error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 1;
  }
  // The product's editor on the X display, its stores in a folder of ours.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "orv-render-bench";
  std::filesystem::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  orv::CApplication::startLibrary(orv::getProductIdentity());
  if (orv::CError* err = orv::test::startProductApplication()) {
    orv::logAndRelease(err);
    return 1;
  }
  orv::CAudioWrapperVST3Editor::registerFactory();
  orv::plat::CMainLoop::instance().setMainThread(pthread_self());
  orv::plat::CDisplay::setCurrent(&orv::plat::CXcbDisplay::instance());
  setDpi(96);
  orv::bench::CBestTimes results;
  if (!orv::bench::runBenchmarks(argc, argv, "0.2", results))
    return 1;
  // For reference, measured under Xvfb at a load near 24 on 15 cores.
  const struct {
    const char* label;
    const char* name;
    double reference;
  } rows[] = {{"1000 x 600 by MIT-SHM", "BM_PresentShm1000x600", 0.33e-3},
              {"1000 x 600 by xcb_put_image", "BM_PresentPutImage1000x600", 2.7e-3},
              {"2000 x 1200 by MIT-SHM", "BM_PresentShm2000x1200", 1.3e-3},
              {"2000 x 1200 by xcb_put_image", "BM_PresentPutImage2000x1200", 10e-3},
              {"2000 x 1200 halved, by MIT-SHM", "BM_PresentShmHalved2000x1200", 1.3e-3},
              {"word swizzle of 1000 x 600", "BM_SwizzleWords1000x600", 0.12e-3},
              {"byte loop of 1000 x 600", "BM_SwizzleBytes1000x600", 0.56e-3},
              // The 1000 x 600 references for the 800 x 480 pixels of the product's window.
              {"product window by MIT-SHM", "BM_ProductWindowShm", 0.33e-3 * 0.64},
              {"product window by xcb_put_image", "BM_ProductWindowPutImage", 2.7e-3 * 0.64}};
  std::printf("\n%-34s %10s %10s\n", "case (ms)", "time", "reference");
  for (const auto& row : rows) {
    const double t = results.best(row.name);
    if (t < 0)
      continue;
    std::printf("%-34s %10.3f %10.3f\n", row.label, t * 1e3, row.reference * 1e3);
  }
  redrawRows();
  editorRows();
  orv::plat::CDisplay::setCurrent(nullptr);
  orv::plat::CXcbDisplay::instance().close();
  orv::test::stopProductApplication();
  xcb_disconnect(gConnection);
  return 0;
}
