#include "Platform/CXcbPresenter.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/CClock.h"
#include "Platform/CPixelRows.h"
#include "Platform/CXcbReply.h"

namespace orv::plat {

namespace {

// The fixed part of a PutImage request.
constexpr uint32_t kPutImageHeader = 24;

// The server's time, not a test's virtual clock.
int64_t nowMs() noexcept {
  return int64_t(CClock::systemNanos() / 1000000);
}

// The visual of that id and depth on any screen of the server.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id, uint8_t depth) {
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      if (d.data->depth == depth)
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
          if (v.data->visual_id == id)
            return v.data;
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

bool CXcbPresenter::init(xcb_visualid_t visualId, uint8_t depth, bool useShm, std::string& error) {
  if (mConnection == nullptr || xcb_connection_has_error(mConnection)) {
    error = "No X connection";
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(mConnection);
  const xcb_visualtype_t* visual = findVisual(setup, visualId, depth);
  if (visual == nullptr || !isSupportedVisual(*visual, depth) || bitsPerPixel(setup, depth) != 32) {
    error = "Unsupported X visual";
    return false;
  }
  mDepth = depth;
  mRedLow = visual->red_mask == 0xff;
  mMsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  mGc = xcb_generate_id(mConnection);
  xcb_create_gc(mConnection, mGc, mWindow, 0, nullptr);
  mUseShm = useShm;
  return true;
}

bool CXcbPresenter::serverHasShm(xcb_connection_t* connection) {
  if (connection == nullptr || xcb_connection_has_error(connection))
    return false;
  const CXcbReply<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  return bool(version);
}

bool CXcbPresenter::isSupportedVisual(const xcb_visualtype_t& visual, uint8_t depth) noexcept {
  if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR || visual.bits_per_rgb_value != 8 || (depth != 24 && depth != 32))
    return false;
  const bool rgb = visual.red_mask == 0xFF0000u && visual.green_mask == 0xFF00u && visual.blue_mask == 0xFFu;
  const bool bgr = visual.red_mask == 0xFFu && visual.green_mask == 0xFF00u && visual.blue_mask == 0xFF0000u;
  return rgb || bgr;
}

void CXcbPresenter::dropConnection() noexcept {
  if (mShm != nullptr)
    shmdt(mShm);
  mShm = nullptr;
  mShmId = -1;
  mSegmentWidth = mSegmentHeight = 0;
  mPending = false;
  mPendingCount = 0;
  mGc = 0;
  mConnection = nullptr;
}

void CXcbPresenter::convert(const uint8_t* pixels, int32_t pitch, const CPixelRect& from, bool halve, uint8_t* out,
                            int32_t outPitch) const noexcept {
  if (!halve) {
    for (int32_t y = 0; y < from.height; ++y)
      CPixelRows::swizzle(pixels + size_t(from.y + y) * pitch + size_t(from.x) * 4, out + size_t(y) * outPitch,
                          from.width, mRedLow, mMsbFirst);
    return;
  }
  const int32_t w = from.width / 2, h = from.height / 2;
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* top = pixels + size_t(from.y + 2 * y) * pitch + size_t(from.x) * 4;
    CPixelRows::halve(top, top + pitch, row.data(), w);
    CPixelRows::swizzle(row.data(), out + size_t(y) * outPitch, w, mRedLow, mMsbFirst);
  }
}

bool CXcbPresenter::present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, const CPixelRect& area,
                            bool halve) {
  mLastRequests = 0;
  if (pixels == nullptr || mGc == 0 || mConnection == nullptr || area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
      area.x > width - area.width || area.y > height - area.height || int64_t(pitch) < int64_t(width) * 4)
    return false;
  CPixelRect from = area;
  int32_t windowWidth = width, windowHeight = height;
  if (halve) {
    // Whole 2 x 2 blocks only.
    if (!CPixelRows::wholeBlocks(area, width, height, from))
      return false;
    windowWidth = width / 2;
    windowHeight = height / 2;
  }
  const bool shown = (mUseShm && putShm(CPixelRect{0, 0, windowWidth, windowHeight}, pixels, pitch, from, halve)) ||
                     putChunked(CPixelRect{0, 0, windowWidth, windowHeight}, pixels, pitch, from, halve);
  mRequests += mLastRequests;
  return shown;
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
  const CXcbReply<xcb_generic_error_t> error(
      xcb_request_check(mConnection, xcb_shm_attach_checked(mConnection, mShmSeg, uint32_t(mShmId), 1)));
  if (error) {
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
  mPendingCount = 0;
  ++mWaits;
  xcb_flush(mConnection);
  const int64_t end = nowMs() + kCompletionWaitMs;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    const int done = xcb_poll_for_reply(mConnection, mPendingSequence, &reply, &error);
    const CXcbReply<void> replied(reply);
    const CXcbReply<xcb_generic_error_t> failed(error);
    if (done != 0)
      return;
    const int64_t left = end - nowMs();
    if (left <= 0 || xcb_connection_has_error(mConnection))
      return;
    pollfd fd{xcb_get_file_descriptor(mConnection), POLLIN, 0};
    ::poll(&fd, 1, int(left));
  }
}

bool CXcbPresenter::isPendingArea(const CPixelRect& a) const noexcept {
  if (!mPending)
    return false;
  if (mPendingCount >= kMaxPendingAreas)
    return true;
  for (int32_t i = 0; i < mPendingCount; ++i) {
    const CPixelRect& b = mPendingAreas[i];
    if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
      return true;
  }
  return false;
}

bool CXcbPresenter::putShm(const CPixelRect& window, const uint8_t* pixels, int32_t pitch, const CPixelRect& from, bool halve) {
  if (!ensureSegment(window.width, window.height))
    return false;
  const CPixelRect to = halve ? CPixelRect{from.x / 2, from.y / 2, from.width / 2, from.height / 2} : from;
  // The server may still be reading this part of the segment.
  if (isPendingArea(to))
    waitForCompletion();
  const int32_t segmentPitch = window.width * 4;
  convert(pixels, pitch, from, halve, mShm + size_t(to.y) * segmentPitch + size_t(to.x) * 4, segmentPitch);
  xcb_shm_put_image(mConnection, mWindow, mGc, uint16_t(window.width), uint16_t(window.height), uint16_t(to.x),
                    uint16_t(to.y), uint16_t(to.width), uint16_t(to.height), int16_t(to.x), int16_t(to.y), mDepth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, mShmSeg, 0);
  // Any reply after the put means the server has read the segment; the
  // reply of an earlier put is not needed any more.
  if (mPending)
    xcb_discard_reply(mConnection, mPendingSequence);
  mPendingSequence = xcb_get_input_focus(mConnection).sequence;
  mPending = true;
  mPendingAreas[mPendingCount++] = to;
  xcb_flush(mConnection);
  mLastRequests = 1;
  return true;
}

bool CXcbPresenter::putChunked(const CPixelRect&, const uint8_t* pixels, int32_t pitch, const CPixelRect& from, bool halve) {
  const CPixelRect to = halve ? CPixelRect{from.x / 2, from.y / 2, from.width / 2, from.height / 2} : from;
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
    const CPixelRect part{from.x, from.y + y * scale, from.width, rows * scale};
    convert(pixels, pitch, part, halve, buffer.data(), int32_t(rowBytes));
    xcb_put_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, mGc, uint16_t(to.width), uint16_t(rows),
                  int16_t(to.x), int16_t(to.y + y), 0, mDepth, uint32_t(rows * rowBytes), buffer.data());
    ++mLastRequests;
  }
  xcb_flush(mConnection);
  return true;
}

} // namespace orv::plat
