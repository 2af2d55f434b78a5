#include "Platform/CXcbDisplay.h"

#include <poll.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/CClock.h"
#include "Platform/CMainLoop.h"
#include "Platform/CReport.h"
#include "Platform/CXcbPresenter.h"
#include "Platform/CXcbReply.h"

namespace orv::plat {

namespace {

// The longest RESOURCE_MANAGER text read, in 32-bit units (256 KiB).
constexpr uint32_t kMaxResourceLongs = 65536;

CDisplay::CFrame intersect(const CDisplay::CFrame& a, const CDisplay::CFrame& b) noexcept {
  const double left = std::max(a.x, b.x);
  const double top = std::max(a.y, b.y);
  const double right = std::min(a.x + a.width, b.x + b.width);
  const double bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top)
    return CDisplay::CFrame{};
  return CDisplay::CFrame{left, top, right - left, bottom - top};
}

} // namespace

CXcbDisplay& CXcbDisplay::instance() {
  static CXcbDisplay display(CMainLoop::instance());
  return display;
}

uint32_t CXcbDisplay::modifiersOf(uint16_t state) noexcept {
  return ((state & XCB_MOD_MASK_SHIFT) != 0 ? kModShift : 0u) | ((state & XCB_MOD_MASK_CONTROL) != 0 ? kModCtrl : 0u) |
         ((state & (XCB_MOD_MASK_1 | XCB_MOD_MASK_4)) != 0 ? kModAlt : 0u);
}

uint32_t CXcbDisplay::buttonsOf(uint16_t state) noexcept {
  return ((state & XCB_BUTTON_MASK_1) != 0 ? kButtonLeft : 0u) |
         ((state & XCB_BUTTON_MASK_3) != 0 ? kButtonRight : 0u) |
         ((state & XCB_BUTTON_MASK_2) != 0 ? kButtonMiddle : 0u);
}

const char* CXcbDisplay::errorName(uint8_t code) noexcept {
  static const char* const names[] = {"",         "BadRequest", "BadValue",  "BadWindow",         "BadPixmap",
                                      "BadAtom",  "BadCursor",  "BadFont",   "BadMatch",          "BadDrawable",
                                      "BadAccess", "BadAlloc",  "BadColor",  "BadGC",             "BadIDChoice",
                                      "BadName",  "BadLength",  "BadImplementation"};
  return code < sizeof names / sizeof names[0] ? names[code] : "X error";
}

CXcbDisplay::CXcbDisplay(CMainLoop& loop) : mLoop(loop) {}

CXcbDisplay::~CXcbDisplay() {
  close();
}

bool CXcbDisplay::onMainThread() {
  if (!mLoop.hasMainThread() || mLoop.isMainThread())
    return true;
  if (!mOffThreadReported) {
    mOffThreadReported = true;
    CReport::line("X display: used off the main thread; refused.");
  }
  return false;
}

xcb_connection_t* CXcbDisplay::connection() {
  if (!onMainThread())
    return nullptr;
  if (mConnection == nullptr)
    open();
  return mConnection;
}

bool CXcbDisplay::open() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    if (!mOpenFailed) {
      mOpenFailed = true;
      ++mErrors;
      CReport::line("Cannot open the X display");
    }
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i)
    xcb_screen_next(&it);
  if (it.rem <= 0) {
    xcb_disconnect(c);
    if (!mOpenFailed) {
      mOpenFailed = true;
      ++mErrors;
      CReport::line("Cannot open the X display (no such screen)");
    }
    return false;
  }
  mConnection = c;
  mScreen = it.data;
  mRoot = it.data->root;
  mOpenFailed = false;
  ++mConnections;

  // Xft.dpi changes arrive as PropertyNotify of RESOURCE_MANAGER.
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, mRoot, XCB_CW_EVENT_MASK, &mask);
  mWatchId = mLoop.addFdWatch(xcb_get_file_descriptor(c), &CXcbDisplay::onReadable, this);
  if (mWatchId == 0)
    CReport::line("X connection: the main loop cannot watch it; its events wait for the next reply.");
  // The factor of a new connection is no change to report.
  readBackingFactor(false);
  return mConnection != nullptr;
}

void CXcbDisplay::close() {
  if (mConnection == nullptr)
    return;
  if (mWatchId != 0)
    mLoop.removeFdWatch(mWatchId);
  xcb_disconnect(mConnection);
  mConnection = nullptr;
  mScreen = nullptr;
  mRoot = 0;
  mBlankCursor = 0;
  mWatchId = 0;
  mResourcesChanged = false;
  mCursorWindows.clear();
  mWarped = false;
  mAtoms.clear();
  mDrainPosted = false;
  mShmAsked = false;
  mHasShm = false;
}

void CXcbDisplay::lost() {
  const int code = xcb_connection_has_error(mConnection);
  close();
  ++mErrors;
  char line[96];
  std::snprintf(line, sizeof line, "X connection lost (error %d); the next use opens a new one.", code);
  CReport::line(line);
  const std::vector<IListener*> listeners = mListeners;
  for (IListener* listener : listeners)
    if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
      listener->onConnectionLost();
}

bool CXcbDisplay::afterReply() {
  if (mConnection == nullptr)
    return false;
  if (xcb_connection_has_error(mConnection) != 0) {
    lost();
    return false;
  }
  dispatch(false);
  return mConnection != nullptr;
}

void CXcbDisplay::drain() {
  if (mConnection != nullptr)
    dispatch(true);
}

void CXcbDisplay::drainSoon() {
  // A loop reset drops a pending task with the others.
  if (mConnection == nullptr || (mDrainPosted && mLoop.pendingCount() > 0))
    return;
  mDrainPosted = true;
  mLoop.post(&CXcbDisplay::onDrainSoon, this, 0);
}

void CXcbDisplay::onDrainSoon(void* context, int64_t) {
  auto* display = static_cast<CXcbDisplay*>(context);
  display->mDrainPosted = false;
  display->afterReply();
}

bool CXcbDisplay::hasShm() {
  if (mConnection == nullptr)
    return false;
  if (!mShmAsked) {
    mShmAsked = true;
    mHasShm = CXcbPresenter::serverHasShm(mConnection);
  }
  return mHasShm;
}

void CXcbDisplay::dispatch(bool readSocket) {
  // A listener's own requests come back here; the outer loop takes their
  // events.
  if (mDraining || mConnection == nullptr)
    return;
  mDraining = true;
  while (mConnection != nullptr) {
    xcb_generic_event_t* event =
        readSocket ? xcb_poll_for_event(mConnection) : xcb_poll_for_queued_event(mConnection);
    if (event == nullptr)
      break;
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (notify->window == mRoot && notify->atom == XCB_ATOM_RESOURCE_MANAGER)
        mResourcesChanged = true;
    }
    deliver(*event);
    std::free(event);
  }
  mDraining = false;
  if (mConnection == nullptr)
    return;
  if (xcb_connection_has_error(mConnection) != 0) {
    lost();
    return;
  }
  if (mResourcesChanged) {
    mResourcesChanged = false;
    readBackingFactor(true);
  }
}

bool CXcbDisplay::isStaleMotion(const xcb_generic_event_t& event) const noexcept {
  // Sequence numbers wrap: compared by their difference.
  return mWarped && (event.response_type & 0x7F) == XCB_MOTION_NOTIFY &&
         int32_t(event.full_sequence - mWarpSequence) < 0;
}

void CXcbDisplay::deliver(const xcb_generic_event_t& event) {
  if (isStaleMotion(event)) {
    ++mDroppedMotions;
    return;
  }
  const std::vector<IListener*> listeners = mListeners;
  for (IListener* listener : listeners)
    if (mConnection != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
      listener->onXEvent(event);
}

xcb_generic_event_t* CXcbDisplay::waitForEvent(EventMatch match, void* context, uint64_t deadlineNanos) {
  if (mConnection == nullptr)
    return nullptr;
  xcb_flush(mConnection);
  std::vector<xcb_generic_event_t*> held;
  xcb_generic_event_t* found = nullptr;
  const int fd = xcb_get_file_descriptor(mConnection);
  while (found == nullptr && xcb_connection_has_error(mConnection) == 0) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
      if (match(*event, context))
        found = event;
      else
        held.push_back(event);
      continue;
    }
    const uint64_t now = CClock::nowNanos();
    if (now >= deadlineNanos)
      break;
    pollfd p{fd, POLLIN, 0};
    const uint64_t leftMs = (deadlineNanos - now + 999999) / 1000000;
    ::poll(&p, 1, int(std::min<uint64_t>(leftMs, INT32_MAX)));
  }
  for (xcb_generic_event_t* event : held) {
    if (mConnection != nullptr)
      deliver(*event);
    std::free(event);
  }
  if (mConnection != nullptr && xcb_connection_has_error(mConnection) != 0) {
    std::free(found);
    lost();
    return nullptr;
  }
  return found;
}

void CXcbDisplay::onReadable(void* context, int64_t fd) {
  (void)fd;
  static_cast<CXcbDisplay*>(context)->drain();
}

void CXcbDisplay::readBackingFactor(bool report) {
  xcb_get_property_cookie_t cookie =
      xcb_get_property(mConnection, 0, mRoot, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, kMaxResourceLongs);
  double factor = 1.0;
  {
    CXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(mConnection, cookie, nullptr));
    if (reply && reply->format == 8) {
      const int length = xcb_get_property_value_length(reply.get());
      factor = backingFactorFromResources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                          size_t(std::max(length, 0)));
    }
  }
  const bool changed = factor != mBackingFactor;
  mBackingFactor = factor;
  if (!afterReply() || !changed || !report)
    return;
  const std::vector<IListener*> listeners = mListeners;
  for (IListener* listener : listeners)
    if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
      listener->onBackingFactorChanged(factor);
}

double CXcbDisplay::backingFactor() {
  return connection() != nullptr ? mBackingFactor : 1.0;
}

bool CXcbDisplay::queryPointer(CPointerState& state) {
  xcb_connection_t* c = connection();
  if (c == nullptr)
    return false;
  const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, mRoot);
  CXcbReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, cookie, nullptr));
  if (reply) {
    const double b = mBackingFactor;
    state.x = double(reply->root_x) / b;
    state.y = double(reply->root_y) / b;
    state.buttons = buttonsOf(reply->mask);
    state.modifiers = modifiersOf(reply->mask);
  }
  return afterReply() && reply;
}

xcb_atom_t CXcbDisplay::knownAtom(const char* name) const noexcept {
  for (const auto& [known, atom] : mAtoms)
    if (known == name)
      return atom;
  return XCB_ATOM_NONE;
}

void CXcbDisplay::atoms(const char* const* names, size_t count, bool create, xcb_atom_t* out) {
  std::vector<xcb_intern_atom_cookie_t> cookies(count);
  std::vector<bool> asked(count, false);
  for (size_t i = 0; i < count; ++i) {
    out[i] = knownAtom(names[i]);
    if (out[i] != XCB_ATOM_NONE || mConnection == nullptr)
      continue;
    const size_t length = std::min<size_t>(std::strlen(names[i]), UINT16_MAX);
    cookies[i] = xcb_intern_atom(mConnection, create ? 0 : 1, uint16_t(length), names[i]);
    asked[i] = true;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!asked[i])
      continue;
    CXcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(mConnection, cookies[i], nullptr));
    out[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (out[i] != XCB_ATOM_NONE && knownAtom(names[i]) == XCB_ATOM_NONE)
      mAtoms.emplace_back(names[i], out[i]);
  }
}

xcb_atom_t CXcbDisplay::atom(const char* name, bool create) {
  xcb_atom_t found = XCB_ATOM_NONE;
  atoms(&name, 1, create, &found);
  return found;
}

bool CXcbDisplay::screens(std::vector<CScreen>& out) {
  out.clear();
  xcb_connection_t* c = connection();
  if (c == nullptr)
    return false;
  std::vector<CFrame> monitors;
  size_t primary = 0;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (!afterReply())
    return false;
  if (randr != nullptr && randr->present) {
    CXcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
      CXcbReply<xcb_randr_get_monitors_reply_t> reply(
          xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, mRoot, 1), nullptr));
      if (reply) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
             xcb_randr_monitor_info_next(&it)) {
          if (it.data->width == 0 || it.data->height == 0)
            continue;
          if (it.data->primary != 0)
            primary = monitors.size();
          monitors.push_back(CFrame{double(it.data->x), double(it.data->y), double(it.data->width),
                                    double(it.data->height)});
        }
      }
    }
    if (!afterReply())
      return false;
  }
  if (monitors.empty())
    monitors.push_back(CFrame{0.0, 0.0, double(mScreen->width_in_pixels), double(mScreen->height_in_pixels)});

  CFrame workArea;
  bool hasWorkArea = false;
  const xcb_atom_t workAreaAtom = atom("_NET_WORKAREA", false);
  if (!afterReply())
    return false;
  if (workAreaAtom != XCB_ATOM_NONE) {
    CXcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, mRoot, workAreaAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16) {
      const uint32_t* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
      workArea = CFrame{double(v[0]), double(v[1]), double(v[2]), double(v[3])};
      hasWorkArea = workArea.width > 0.0 && workArea.height > 0.0;
    }
    if (!afterReply())
      return false;
  }

  const double b = mBackingFactor;
  for (size_t i = 0; i < monitors.size(); ++i) {
    CScreen screen;
    const CFrame& m = monitors[i];
    CFrame visible = hasWorkArea ? intersect(m, workArea) : m;
    if (visible.width <= 0.0)
      visible = m;
    screen.frame = CFrame{m.x / b, m.y / b, m.width / b, m.height / b};
    screen.visible = CFrame{visible.x / b, visible.y / b, visible.width / b, visible.height / b};
    screen.isMain = i == primary;
    out.push_back(screen);
  }
  return true;
}

void CXcbDisplay::applyCursor(xcb_window_t window) {
  const uint32_t cursor = mCursorHidden ? mBlankCursor : uint32_t(XCB_CURSOR_NONE);
  xcb_change_window_attributes(mConnection, window, XCB_CW_CURSOR, &cursor);
}

void CXcbDisplay::hideCursor() {
  if (!onMainThread())
    return;
  mCursorHidden = true;
  if (mConnection == nullptr)
    return;
  if (mBlankCursor == 0) {
    // A 1 x 1 cursor whose mask shows nothing.
    const xcb_pixmap_t pixmap = xcb_generate_id(mConnection);
    xcb_create_pixmap(mConnection, 1, pixmap, mRoot, 1, 1);
    mBlankCursor = xcb_generate_id(mConnection);
    xcb_create_cursor(mConnection, mBlankCursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_pixmap(mConnection, pixmap);
  }
  for (xcb_window_t window : mCursorWindows)
    applyCursor(window);
  xcb_flush(mConnection);
}

void CXcbDisplay::showCursor() {
  if (!onMainThread())
    return;
  mCursorHidden = false;
  if (mConnection == nullptr)
    return;
  for (xcb_window_t window : mCursorWindows)
    applyCursor(window);
  xcb_flush(mConnection);
}

void CXcbDisplay::warpPointer(double x, double y) {
  xcb_connection_t* c = connection();
  if (c == nullptr || !std::isfinite(x) || !std::isfinite(y))
    return;
  const double b = mBackingFactor;
  const auto pixel = [b](double v) { return int16_t(std::clamp(std::lround(v * b), -32768L, 32767L)); };
  const xcb_void_cookie_t cookie = xcb_warp_pointer(c, XCB_WINDOW_NONE, mRoot, 0, 0, 0, 0, pixel(x), pixel(y));
  mWarpSequence = cookie.sequence;
  mWarped = true;
  xcb_flush(c);
}

void CXcbDisplay::addCursorWindow(xcb_window_t window) {
  if (mConnection == nullptr || std::find(mCursorWindows.begin(), mCursorWindows.end(), window) != mCursorWindows.end())
    return;
  mCursorWindows.push_back(window);
  if (mCursorHidden)
    hideCursor();
}

void CXcbDisplay::removeCursorWindow(xcb_window_t window) {
  mCursorWindows.erase(std::remove(mCursorWindows.begin(), mCursorWindows.end(), window), mCursorWindows.end());
}

void CXcbDisplay::addListener(IListener* listener) {
  if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
    mListeners.push_back(listener);
}

void CXcbDisplay::removeListener(IListener* listener) {
  mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

} // namespace orv::plat
