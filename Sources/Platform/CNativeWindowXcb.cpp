#include "Platform/CNativeWindowXcb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/CReport.h"
#include "Platform/CXcbKeyboard.h"
#include "Platform/CXcbReply.h"

namespace orv::plat {

namespace {

// X limits a window's size to 16 bits; it must be at least 1 x 1.
constexpr int32_t kMaxPixels = 32767;

constexpr uint32_t kWindowEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_FOCUS_CHANGE;

// ICCCM's WM_HINTS flag for the input field, and IconicState.
constexpr uint32_t kInputHint = 1;
constexpr uint32_t kIconicState = 3;
// _MOTIF_WM_HINTS: the decorations field is set (to none).
constexpr uint32_t kMotifDecorations = 2;
// WM_NORMAL_HINTS: the position was given by the program.
constexpr uint32_t kUSPosition = 1;
constexpr uint32_t kPPosition = 4;

std::string describeError(const xcb_generic_error_t& error) {
  char text[128];
  std::snprintf(text, sizeof text, "%s (%u, request %u.%u, resource 0x%x)",
                CXcbDisplay::errorName(error.error_code), unsigned(error.error_code), unsigned(error.major_code),
                unsigned(error.minor_code), unsigned(error.resource_id));
  return text;
}

// Reports an X error once per error code and request.
void reportOnce(const xcb_generic_error_t& error, const char* what) {
  static std::vector<uint32_t> reported;
  const uint32_t kind = uint32_t(error.error_code) << 16 | uint32_t(error.major_code) << 8 | error.minor_code;
  if (std::find(reported.begin(), reported.end(), kind) != reported.end())
    return;
  reported.push_back(kind);
  CReport::line(("X error on " + std::string(what) + ": " + describeError(error)).c_str());
}

const xcb_visualtype_t* findVisual(const xcb_screen_t& screen) noexcept {
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0; xcb_depth_next(&d))
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen.root_visual)
        return v.data;
  return nullptr;
}

uint32_t buttonBit(uint8_t button) noexcept {
  switch (button) {
  case 1:
    return CDisplay::kButtonLeft;
  case 2:
    return CDisplay::kButtonMiddle;
  case 3:
    return CDisplay::kButtonRight;
  default:
    return 0;
  }
}

// The record of an X pointer event's fields (root position, state, time),
// in points at the backing factor.
template <class Event>
CMouseInput mouseInputOf(const Event& event, CMouseInput::EKind kind, double factor) noexcept {
  CMouseInput input;
  input.kind = kind;
  input.x = double(event.root_x) / factor;
  input.y = double(event.root_y) / factor;
  input.buttons = CXcbDisplay::buttonsOf(event.state);
  input.modifiers = CXcbDisplay::modifiersOf(event.state);
  input.time = event.time;
  return input;
}

uint16_t clampPixels(int32_t pixels) noexcept {
  return uint16_t(std::clamp(pixels, 1, kMaxPixels));
}

int16_t clampPosition(int32_t pixels) noexcept {
  return int16_t(std::clamp(pixels, -32768, 32767));
}

} // namespace

// The X display's windows are made here, beside their class.
std::unique_ptr<CNativeWindow> CXcbDisplay::createEmbeddedWindow(uint64_t parentId, const CFrame& frame,
                                                                 INativeWindowSink* sink, std::string& error) {
  return CNativeWindowXcb::createEmbedded(*this, parentId, frame, sink, error);
}

std::unique_ptr<CNativeWindow> CXcbDisplay::createTopLevelWindow(const CWindowParams& params, INativeWindowSink* sink,
                                                                 std::string& error) {
  return CNativeWindowXcb::createTopLevel(*this, params, sink, error);
}

bool CNativeWindowXcb::isSupportedVisual(const xcb_screen_t& screen) noexcept {
  const xcb_visualtype_t* visual = findVisual(screen);
  return visual != nullptr && CXcbPresenter::isSupportedVisual(*visual, screen.root_depth);
}

CNativeWindowXcb::CNativeWindowXcb(CXcbDisplay& display, EKind kind, uint64_t parentId, const CDisplay::CFrame& frame,
                                   INativeWindowSink* sink)
    : CNativeWindow(kind, parentId, frame, display.backingFactor(), sink), mDisplay(display),
      mConnection(display.connection()), mGeneration(display.connectionCount()) {}

std::unique_ptr<CNativeWindow> CNativeWindowXcb::createEmbedded(CXcbDisplay& display, uint64_t parentId,
                                                                const CDisplay::CFrame& frame,
                                                                INativeWindowSink* sink, std::string& error) {
  if (!checkFrame(frame, error))
    return nullptr;
  if (display.connection() == nullptr) {
    error = "Cannot open the X display";
    return nullptr;
  }
  std::unique_ptr<CNativeWindowXcb> window(new CNativeWindowXcb(display, EKind::Embedded, parentId, frame, sink));
  if (!window->createEmbeddedWindow(error))
    return nullptr;
  return window;
}

std::unique_ptr<CNativeWindow> CNativeWindowXcb::createTopLevel(CXcbDisplay& display,
                                                                const CDisplay::CWindowParams& params,
                                                                INativeWindowSink* sink, std::string& error) {
  if (!checkTopLevel(params, error))
    return nullptr;
  if (display.connection() == nullptr) {
    error = "Cannot open the X display";
    return nullptr;
  }
  std::unique_ptr<CNativeWindowXcb> window(new CNativeWindowXcb(display, params.kind, 0, params.frame, sink));
  if (!window->createTopLevelWindow(params, error))
    return nullptr;
  return window;
}

CNativeWindowXcb::~CNativeWindowXcb() {
  mDisplay.removeListener(this);
  mDisplay.removeCursorWindow(mWindow);
  xcb_connection_t* c = live();
  if (c == nullptr) {
    if (mPresenter != nullptr)
      mPresenter->dropConnection();
    return;
  }
  mPresenter.reset();
  if (mWindow != 0 && !isDestroyed())
    xcb_destroy_window(c, mWindow);
  if (mColormap != 0)
    xcb_free_colormap(c, mColormap);
  xcb_flush(c);
}

xcb_connection_t* CNativeWindowXcb::live() const noexcept {
  if (mConnection == nullptr || !mDisplay.isConnected() || mDisplay.connectionCount() != mGeneration)
    return nullptr;
  return mConnection;
}

bool CNativeWindowXcb::createWindow(xcb_window_t parent, int16_t x, int16_t y, const char* what,
                                    std::string& error) {
  xcb_connection_t* c = mConnection;
  const xcb_screen_t* screen = mDisplay.screen();
  if (screen == nullptr || !isSupportedVisual(*screen)) {
    error = "Unsupported X visual";
    CReport::line(error.c_str());
    return false;
  }
  // The parent's visual: a child of another visual needs a colormap of its
  // own (and a border pixel, since the parent's is of the other visual).
  const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(c, parent);
  xcb_generic_error_t* failure = nullptr;
  CXcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookie, &failure));
  if (!attributes) {
    error = "Cannot make the " + std::string(what) + " in X window " + std::to_string(parent) + ": " +
            (failure != nullptr ? describeError(*failure) : std::string("no reply"));
    std::free(failure);
    CReport::line(error.c_str());
    mDisplay.afterReply();
    return false;
  }
  if (attributes->visual != screen->root_visual) {
    mColormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, mColormap, screen->root, screen->root_visual);
  }
  mWindow = xcb_generate_id(c);
  // Values in the order of their mask bits.
  uint32_t values[6];
  uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY;
  int n = 0;
  values[n++] = XCB_BACK_PIXMAP_NONE;
  values[n++] = 0;
  values[n++] = XCB_GRAVITY_NORTH_WEST;
  if (isOverrideRedirect()) {
    mask |= XCB_CW_OVERRIDE_REDIRECT;
    values[n++] = 1;
  }
  mask |= XCB_CW_EVENT_MASK;
  values[n++] = kWindowEvents;
  if (mColormap != 0) {
    mask |= XCB_CW_COLORMAP;
    values[n++] = mColormap;
  }
  const xcb_void_cookie_t created =
      xcb_create_window_checked(c, screen->root_depth, mWindow, parent, x, y, clampPixels(pixelWidth()),
                                clampPixels(pixelHeight()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                mask, values);
  if (xcb_generic_error_t* refused = xcb_request_check(c, created)) {
    error = "Cannot make the " + std::string(what) + " in X window " + std::to_string(parent) + ": " +
            describeError(*refused);
    std::free(refused);
    CReport::line(error.c_str());
    mWindow = 0;
    mDisplay.afterReply();
    return false;
  }
  mDisplay.addListener(this);
  mDisplay.addCursorWindow(mWindow);
  mPresenter = std::make_unique<CXcbPresenter>(c, mWindow);
  std::string reason;
  if (!mPresenter->init(screen->root_visual, screen->root_depth, mDisplay.hasShm(), reason)) {
    CReport::line(("The " + std::string(what) + " cannot show pixels: " + reason).c_str());
    mPresenter.reset();
  }
  return mDisplay.afterReply();
}

bool CNativeWindowXcb::createEmbeddedWindow(std::string& error) {
  const xcb_window_t parent = xcb_window_t(parentId());
  if (parentId() == 0 || parentId() > UINT32_MAX) {
    error = "Cannot make the editor's window in X window " + std::to_string(parentId()) + ": no such window";
    CReport::line(error.c_str());
    return false;
  }
  if (!createWindow(parent, 0, 0, "editor's window", error))
    return false;
  xcb_connection_t* c = mConnection;
  // The host's top-level: the ancestor whose parent is the root.
  xcb_window_t current = parent;
  mHostTopLevel = parent;
  for (int depth = 0; depth < 64; ++depth) {
    CXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
    if (!tree || tree->parent == XCB_NONE || tree->parent == tree->root || current == tree->root)
      break;
    current = tree->parent;
    mHostTopLevel = current;
  }
  if (mHostTopLevel != mDisplay.root()) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(c, mHostTopLevel, XCB_CW_EVENT_MASK, &mask);
  }
  xcb_flush(c);
  return mDisplay.afterReply();
}

bool CNativeWindowXcb::createTopLevelWindow(const CDisplay::CWindowParams& params, std::string& error) {
  mTransientFor = params.transientFor;
  if (!createWindow(mDisplay.root(), clampPosition(toPixels(params.frame.x)), clampPosition(toPixels(params.frame.y)),
                    "window", error))
    return false;
  setTopLevelProperties(params);
  xcb_flush(mConnection);
  return mDisplay.afterReply();
}

void CNativeWindowXcb::setTopLevelProperties(const CDisplay::CWindowParams& params) {
  xcb_connection_t* c = mConnection;
  if (isOverrideRedirect()) {
    const uint32_t hints[9] = {kInputHint, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    return;
  }
  // Every atom in one round trip; the modal state's only for a modal dialog.
  enum { kType, kKind, kMotif, kUtf8, kName, kProtocols, kDelete, kState, kModal, kCount };
  const char* const names[kCount] = {"_NET_WM_WINDOW_TYPE",
                                     kind() == EKind::Modal ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                            : "_NET_WM_WINDOW_TYPE_UTILITY",
                                     "_MOTIF_WM_HINTS",
                                     "UTF8_STRING",
                                     "_NET_WM_NAME",
                                     "WM_PROTOCOLS",
                                     "WM_DELETE_WINDOW",
                                     "_NET_WM_STATE",
                                     "_NET_WM_STATE_MODAL"};
  xcb_atom_t atoms[kCount] = {};
  mDisplay.atoms(names, kind() == EKind::Modal ? kCount : kState, true, atoms);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, atoms[kType], XCB_ATOM_ATOM, 32, 1, &atoms[kKind]);
  if (kind() == EKind::Modal)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, atoms[kState], XCB_ATOM_ATOM, 32, 1, &atoms[kModal]);
  if (params.transientFor != 0 && params.transientFor <= UINT32_MAX) {
    const uint32_t owner = uint32_t(params.transientFor);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
  }
  const uint32_t motifHints[5] = {kMotifDecorations, 0, 0, 0, 0};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, atoms[kMotif], atoms[kMotif], 32, 5, motifHints);
  const uint32_t length = uint32_t(std::min<size_t>(params.title.size(), 4096));
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NAME, atoms[kUtf8], 8, length,
                      params.title.data());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, atoms[kName], atoms[kUtf8], 8, length,
                      params.title.data());
  uint32_t sizeHints[18] = {};
  sizeHints[0] = kUSPosition | kPPosition;
  sizeHints[1] = uint32_t(int32_t(clampPosition(toPixels(params.frame.x))));
  sizeHints[2] = uint32_t(int32_t(clampPosition(toPixels(params.frame.y))));
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                      sizeHints);
  mProtocols = atoms[kProtocols];
  mDeleteWindow = atoms[kDelete];
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, mProtocols, XCB_ATOM_ATOM, 32, 1, &mDeleteWindow);
}

void CNativeWindowXcb::configure(bool position) {
  xcb_connection_t* c = live();
  if (c == nullptr || mWindow == 0 || isDestroyed())
    return;
  uint32_t values[4];
  uint16_t mask = 0;
  int n = 0;
  if (position) {
    mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    values[n++] = uint32_t(int32_t(clampPosition(toPixels(frame().x))));
    values[n++] = uint32_t(int32_t(clampPosition(toPixels(frame().y))));
  }
  mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  values[n++] = clampPixels(pixelWidth());
  values[n++] = clampPixels(pixelHeight());
  xcb_configure_window(c, mWindow, mask, values);
  xcb_flush(c);
}

bool CNativeWindowXcb::setFrame(const CDisplay::CFrame& frame) {
  if (!isValidFrame(frame) || live() == nullptr || isDestroyed())
    return false;
  CDisplay::CFrame stored = frame;
  if (isEmbedded()) {
    stored.x = 0.0;
    stored.y = 0.0;
  }
  storeFrame(stored);
  configure(!isEmbedded());
  return true;
}

void CNativeWindowXcb::pixelSizeChanged() {
  configure(!isEmbedded());
}

void CNativeWindowXcb::map() {
  xcb_connection_t* c = live();
  if (c == nullptr || isDestroyed())
    return;
  xcb_map_window(c, mWindow);
  storeMapped(true);
  if (isOverrideRedirect())
    raise();
  xcb_flush(c);
}

void CNativeWindowXcb::raise() {
  xcb_connection_t* c = live();
  if (c == nullptr || isDestroyed())
    return;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, mWindow, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(c);
}

void CNativeWindowXcb::unmap() {
  xcb_connection_t* c = live();
  storeMapped(false);
  storeFocused(false);
  if (c == nullptr || isDestroyed())
    return;
  xcb_unmap_window(c, mWindow);
  xcb_flush(c);
}

void CNativeWindowXcb::minimise() {
  xcb_connection_t* c = live();
  if (c == nullptr || isDestroyed() || isEmbedded() || isOverrideRedirect())
    return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = mWindow;
  message.type = mDisplay.atom("WM_CHANGE_STATE", true);
  message.data.data32[0] = kIconicState;
  xcb_send_event(c, 0, mDisplay.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

bool CNativeWindowXcb::actualPosition(double& x, double& y) {
  xcb_connection_t* c = live();
  if (c == nullptr || isDestroyed())
    return false;
  CXcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, mWindow, mDisplay.root(), 0, 0), nullptr));
  if (reply) {
    x = double(reply->dst_x) / backingFactor();
    y = double(reply->dst_y) / backingFactor();
  }
  return mDisplay.afterReply() && reply;
}

void CNativeWindowXcb::takeFocus() {
  xcb_connection_t* c = live();
  if (c == nullptr || isDestroyed() || !isMapped())
    return;
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, mWindow, XCB_CURRENT_TIME);
  xcb_flush(c);
  storeFocused(true);
}

void CNativeWindowXcb::releaseFocus() {
  xcb_connection_t* c = live();
  const bool held = hasFocus();
  storeFocused(false);
  if (c == nullptr || isDestroyed() || !held)
    return;
  // Back to the host's window, or to the opener's top-level.
  const uint64_t target = isEmbedded() ? parentId() : mTransientFor;
  if (target != 0 && target <= UINT32_MAX)
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(target), XCB_CURRENT_TIME);
  else
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
  xcb_flush(c);
}

bool CNativeWindowXcb::present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                               const CPixelRect& area) {
  if (mPresenter == nullptr || live() == nullptr || isDestroyed())
    return false;
  const bool halve = isHalvedPicture(width, height);
  const bool shown = mPresenter->present(pixels, pitch, width, height, area, halve);
  // The events its waits read are handed out on the next turn.
  mDisplay.drainSoon();
  return shown;
}

void CNativeWindowXcb::onError(const xcb_generic_error_t& error) {
  const uint32_t resource = error.resource_id;
  if (resource == 0 || (resource != mWindow && resource != mHostTopLevel && resource != parentId() &&
                        resource != mTransientFor))
    return;
  reportOnce(error, "the interface's window");
}

void CNativeWindowXcb::onButton(const xcb_button_press_event_t& event, bool press) {
  CMouseInput input =
      mouseInputOf(event, press ? CMouseInput::EKind::Press : CMouseInput::EKind::Release, backingFactor());
  input.button = event.detail;
  if (press)
    input.buttons |= buttonBit(event.detail);
  else
    input.buttons &= ~buttonBit(event.detail);
  deliverMouse(input);
}

void CNativeWindowXcb::onXEvent(const xcb_generic_event_t& event) {
  // Errors of requests made before the window's end arrive after it.
  if (event.response_type == 0) {
    onError(reinterpret_cast<const xcb_generic_error_t&>(event));
    return;
  }
  if (isDestroyed() || live() == nullptr)
    return;
  const double b = backingFactor();
  switch (event.response_type & 0x7F) {
  case XCB_EXPOSE: {
    // A run of Expose events (count says how many follow) is one area.
    const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
    if (e.window != mWindow)
      return;
    const int32_t right = int32_t(e.x) + e.width;
    const int32_t bottom = int32_t(e.y) + e.height;
    if (mExposeRight <= mExposeLeft) {
      mExposeLeft = e.x;
      mExposeTop = e.y;
      mExposeRight = right;
      mExposeBottom = bottom;
    } else {
      mExposeLeft = std::min<int32_t>(mExposeLeft, e.x);
      mExposeTop = std::min<int32_t>(mExposeTop, e.y);
      mExposeRight = std::max(mExposeRight, right);
      mExposeBottom = std::max(mExposeBottom, bottom);
    }
    if (e.count != 0)
      return;
    const CDisplay::CFrame area{mExposeLeft / b, mExposeTop / b, (mExposeRight - mExposeLeft) / b,
                                (mExposeBottom - mExposeTop) / b};
    mExposeLeft = mExposeTop = mExposeRight = mExposeBottom = 0;
    deliverExpose(area);
    return;
  }
  case XCB_BUTTON_PRESS:
  case XCB_BUTTON_RELEASE: {
    const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
    if (e.event == mWindow)
      onButton(e, (event.response_type & 0x7F) == XCB_BUTTON_PRESS);
    return;
  }
  case XCB_MOTION_NOTIFY: {
    const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
    if (e.event != mWindow)
      return;
    deliverMouse(mouseInputOf(e, CMouseInput::EKind::Move, b));
    return;
  }
  case XCB_LEAVE_NOTIFY: {
    const auto& e = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
    if (e.event != mWindow || e.mode != XCB_NOTIFY_MODE_NORMAL || e.detail == XCB_NOTIFY_DETAIL_INFERIOR)
      return;
    deliverMouse(mouseInputOf(e, CMouseInput::EKind::Exit, b));
    return;
  }
  case XCB_KEY_PRESS:
  case XCB_KEY_RELEASE: {
    const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (e.event != mWindow)
      return;
    const uint32_t sym = CXcbKeyboard::instance().keysym(mConnection, mGeneration, e.detail, e.state);
    deliverKey(CKeyInput::make(sym, CXcbDisplay::modifiersOf(e.state), (event.response_type & 0x7F) == XCB_KEY_PRESS,
                               e.time));
    return;
  }
  case XCB_MAPPING_NOTIFY: {
    const auto& e = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
    if (e.request == XCB_MAPPING_KEYBOARD || e.request == XCB_MAPPING_MODIFIER)
      CXcbKeyboard::instance().invalidate();
    return;
  }
  case XCB_FOCUS_IN:
  case XCB_FOCUS_OUT: {
    const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(event);
    const bool in = (event.response_type & 0x7F) == XCB_FOCUS_IN;
    if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR || e.mode == XCB_NOTIFY_MODE_GRAB ||
        e.mode == XCB_NOTIFY_MODE_UNGRAB)
      return;
    if (e.event == mWindow)
      storeFocused(in);
    else if (isEmbedded() && e.event == mHostTopLevel)
      deliverHostActivation(in);
    return;
  }
  case XCB_UNMAP_NOTIFY: {
    const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
    if (isEmbedded() && e.event == mHostTopLevel && e.window == mHostTopLevel)
      deliverHostActivation(false);
    return;
  }
  case XCB_DESTROY_NOTIFY: {
    const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
    // Our own destruction removes the listener first: this one was not asked.
    if (e.window == mWindow)
      deliverDestroyed();
    return;
  }
  case XCB_CLIENT_MESSAGE: {
    const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (e.window == mWindow && mProtocols != 0 && e.type == mProtocols && e.format == 32 &&
        e.data.data32[0] == mDeleteWindow)
      deliverCloseRequest();
    return;
  }
  default:
    return;
  }
}

void CNativeWindowXcb::onBackingFactorChanged(double factor) {
  if (!isDestroyed())
    deliverScale(factor);
}

void CNativeWindowXcb::onConnectionLost() {
  if (mPresenter != nullptr)
    mPresenter->dropConnection();
  deliverDestroyed();
}

} // namespace orv::plat
