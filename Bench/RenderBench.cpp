// Presentation into a window of a private Xvfb (Tests/Support/CXvfb.h):
// a frame of 1000 x 600 and of 2000 x 1200 pixels by MIT-SHM and by
// xcb_put_image, the word swizzle of one frame against a byte loop, and
// the 2 x 2 halving of a 2000 x 1200 frame. Each MIT-SHM present waits for
// the server to have read the one before, so a row is the present's full
// cost. The times measured when presentation was designed are printed
// beside the rows.

#include "Platform/CXcbPresenter.h"
#include "Platform/CPixelRows.h"
#include "Support/CXvfb.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <poll.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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
  std::string error;
  if (!presenter.init(error, shm) || presenter.usesShm() != shm) {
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
  if (!xvfb.start(error) || !openWindow(error)) {
    std::fprintf(stderr, "RenderBench: %s\n", error.c_str());
    return 1;
  }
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
              {"byte loop of 1000 x 600", "BM_SwizzleBytes1000x600", 0.56e-3}};
  std::printf("\n%-34s %10s %10s\n", "case (ms)", "time", "reference");
  for (const auto& row : rows) {
    const double t = results.best(row.name);
    if (t < 0)
      continue;
    std::printf("%-34s %10.3f %10.3f\n", row.label, t * 1e3, row.reference * 1e3);
  }
  xcb_disconnect(gConnection);
  return 0;
}
