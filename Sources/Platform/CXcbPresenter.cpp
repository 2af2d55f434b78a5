#include "Platform/CXcbPresenter.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orv::plat {

namespace {

// The fixed part of a PutImage request.
constexpr uint32_t kPutImageHeader = 24;

int64_t nowMs() noexcept {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id, uint8_t& depth) {
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == id) {
          depth = d.data->depth;
          return v.data;
        }
  return nullptr;
}

int bitsPerPixel(const xcb_setup_t* setup, uint8_t depth) {
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == depth)
      return f.data->bits_per_pixel;
  return 0;
}

} // namespace

CXcbPresenter::~CXcbPresenter() {
  releaseSegment();
  if (mGc != 0 && mConnection != nullptr) {
    xcb_free_gc(mConnection, mGc);
    xcb_flush(mConnection);
  }
}

bool CXcbPresenter::init(std::string& error, bool useShm) {
  if (mConnection == nullptr || xcb_connection_has_error(mConnection)) {
    error = "No X connection";
    return false;
  }
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, mWindow), nullptr);
  if (attributes == nullptr) {
    error = "The X window cannot be read";
    return false;
  }
  const xcb_visualid_t visualId = attributes->visual;
  std::free(attributes);
  const xcb_setup_t* setup = xcb_get_setup(mConnection);
  uint8_t depth = 0;
  const xcb_visualtype_t* visual = findVisual(setup, visualId, depth);
  const bool rgb = visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                   visual->green_mask == 0xff00 &&
                   ((visual->red_mask == 0xff0000 && visual->blue_mask == 0xff) ||
                    (visual->red_mask == 0xff && visual->blue_mask == 0xff0000));
  if (!rgb || bitsPerPixel(setup, depth) != 32) {
    error = "Unsupported X visual";
    return false;
  }
  mDepth = depth;
  mRedLow = visual->red_mask == 0xff;
  mMsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  mGc = xcb_generate_id(mConnection);
  xcb_create_gc(mConnection, mGc, mWindow, 0, nullptr);
  mUseShm = false;
  if (useShm) {
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(mConnection, xcb_shm_query_version(mConnection), nullptr);
    mUseShm = version != nullptr;
    std::free(version);
  }
  return true;
}

void CXcbPresenter::swizzleRow(const uint8_t* from, uint8_t* to, int32_t n, bool redLow, bool msbFirst) noexcept {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t w;
    std::memcpy(&w, from + 4 * size_t(i), 4);
    // w holds R | G << 8 | B << 16 | X << 24 on this little-endian machine.
    uint32_t v = redLow ? w : (w & 0xff00ff00u) | (w >> 16 & 0xffu) | (w & 0xffu) << 16;
    if (msbFirst)
      v = __builtin_bswap32(v);
    std::memcpy(to + 4 * size_t(i), &v, 4);
  }
}

void CXcbPresenter::halveRow(const uint8_t* top, const uint8_t* bottom, uint8_t* to, int32_t n) noexcept {
  for (int32_t i = 0; i < n; ++i, top += 8, bottom += 8, to += 4)
    for (int c = 0; c < 4; ++c)
      to[c] = uint8_t((unsigned(top[c]) + top[c + 4] + bottom[c] + bottom[c + 4] + 2) / 4);
}

void CXcbPresenter::convert(const uint8_t* pixels, int32_t pitch, const CArea& from, bool halve, uint8_t* out,
                            int32_t outPitch) const noexcept {
  if (!halve) {
    for (int32_t y = 0; y < from.height; ++y)
      swizzleRow(pixels + size_t(from.y + y) * pitch + size_t(from.x) * 4, out + size_t(y) * outPitch,
                 from.width, mRedLow, mMsbFirst);
    return;
  }
  const int32_t w = from.width / 2, h = from.height / 2;
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* top = pixels + size_t(from.y + 2 * y) * pitch + size_t(from.x) * 4;
    halveRow(top, top + pitch, row.data(), w);
    swizzleRow(row.data(), out + size_t(y) * outPitch, w, mRedLow, mMsbFirst);
  }
}

bool CXcbPresenter::present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, const CArea& area,
                            bool halve) {
  mLastRequests = 0;
  if (pixels == nullptr || mGc == 0 || area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
      area.x > width - area.width || area.y > height - area.height || int64_t(pitch) < int64_t(width) * 4)
    return false;
  CArea from = area;
  int32_t windowWidth = width, windowHeight = height;
  if (halve) {
    // Whole 2 x 2 blocks only.
    from.x = area.x & ~1;
    from.y = area.y & ~1;
    from.width = (area.x + area.width - from.x) & ~1;
    from.height = (area.y + area.height - from.y) & ~1;
    windowWidth = width / 2;
    windowHeight = height / 2;
    if (from.width < 2 || from.height < 2)
      return false;
  }
  if (mUseShm && putShm(CArea{0, 0, windowWidth, windowHeight}, pixels, pitch, from, halve))
    return true;
  return putChunked(CArea{0, 0, windowWidth, windowHeight}, pixels, pitch, from, halve);
}

bool CXcbPresenter::ensureSegment(int32_t width, int32_t height) {
  if (mShm != nullptr && width == mSegmentWidth && height == mSegmentHeight)
    return true;
  releaseSegment();
  const size_t bytes = size_t(width) * size_t(height) * 4;
  mShmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (mShmId < 0)
    return false;
  void* at = shmat(mShmId, nullptr, 0);
  // Freed by the system once both sides have detached.
  shmctl(mShmId, IPC_RMID, nullptr);
  if (at == reinterpret_cast<void*>(-1)) {
    mShmId = -1;
    return false;
  }
  mShm = static_cast<uint8_t*>(at);
  mShmSeg = xcb_generate_id(mConnection);
  xcb_generic_error_t* error =
      xcb_request_check(mConnection, xcb_shm_attach_checked(mConnection, mShmSeg, uint32_t(mShmId), 1));
  if (error != nullptr) {
    std::free(error);
    shmdt(mShm);
    mShm = nullptr;
    mShmId = -1;
    return false;
  }
  mSegmentWidth = width;
  mSegmentHeight = height;
  return true;
}

void CXcbPresenter::releaseSegment() noexcept {
  if (mShm == nullptr)
    return;
  waitForCompletion();
  xcb_shm_detach(mConnection, mShmSeg);
  xcb_flush(mConnection);
  shmdt(mShm);
  mShm = nullptr;
  mShmId = -1;
  mSegmentWidth = mSegmentHeight = 0;
}

void CXcbPresenter::waitForCompletion() noexcept {
  if (!mPending)
    return;
  mPending = false;
  xcb_flush(mConnection);
  const int64_t end = nowMs() + kCompletionWaitMs;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(mConnection, mPendingSequence, &reply, &error) != 0) {
      std::free(reply);
      std::free(error);
      return;
    }
    const int64_t left = end - nowMs();
    if (left <= 0 || xcb_connection_has_error(mConnection))
      return;
    pollfd fd{xcb_get_file_descriptor(mConnection), POLLIN, 0};
    ::poll(&fd, 1, int(left));
  }
}

bool CXcbPresenter::putShm(const CArea& window, const uint8_t* pixels, int32_t pitch, const CArea& from, bool halve) {
  if (!ensureSegment(window.width, window.height))
    return false;
  // The server may still be reading the last put.
  waitForCompletion();
  const CArea to = halve ? CArea{from.x / 2, from.y / 2, from.width / 2, from.height / 2} : from;
  const int32_t segmentPitch = window.width * 4;
  convert(pixels, pitch, from, halve, mShm + size_t(to.y) * segmentPitch + size_t(to.x) * 4, segmentPitch);
  xcb_shm_put_image(mConnection, mWindow, mGc, uint16_t(window.width), uint16_t(window.height), uint16_t(to.x),
                    uint16_t(to.y), uint16_t(to.width), uint16_t(to.height), int16_t(to.x), int16_t(to.y), mDepth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, mShmSeg, 0);
  // Any reply after the put means the server has read the segment.
  mPendingSequence = xcb_get_input_focus(mConnection).sequence;
  mPending = true;
  xcb_flush(mConnection);
  mLastRequests = 1;
  return true;
}

bool CXcbPresenter::putChunked(const CArea&, const uint8_t* pixels, int32_t pitch, const CArea& from, bool halve) {
  const CArea to = halve ? CArea{from.x / 2, from.y / 2, from.width / 2, from.height / 2} : from;
  uint64_t maxBytes = mMaxRequestBytes != 0 ? mMaxRequestBytes
                                            : uint64_t(xcb_get_maximum_request_length(mConnection)) * 4;
  const uint64_t rowBytes = uint64_t(to.width) * 4;
  if (maxBytes <= kPutImageHeader + rowBytes)
    return false;
  const int32_t rowsPerRequest = int32_t(std::min<uint64_t>((maxBytes - kPutImageHeader) / rowBytes, uint64_t(to.height)));
  std::vector<uint8_t> buffer(size_t(rowsPerRequest) * rowBytes);
  for (int32_t y = 0; y < to.height; y += rowsPerRequest) {
    const int32_t rows = std::min(rowsPerRequest, to.height - y);
    const int32_t scale = halve ? 2 : 1;
    const CArea part{from.x, from.y + y * scale, from.width, rows * scale};
    convert(pixels, pitch, part, halve, buffer.data(), int32_t(rowBytes));
    xcb_put_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, mGc, uint16_t(to.width), uint16_t(rows),
                  int16_t(to.x), int16_t(to.y + y), 0, mDepth, uint32_t(rows * rowBytes), buffer.data());
    ++mLastRequests;
  }
  xcb_flush(mConnection);
  return true;
}

} // namespace orv::plat
