#include "CEditHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvload {

using namespace Steinberg;

CEditHost::~CEditHost() {
  detach();
  close();
}

xcb_atom_t CEditHost::atom(const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply != nullptr ? reply->atom : 0;
  std::free(reply);
  return a;
}

bool CEditHost::open(int width, int height, const std::string& title, std::string& error) {
  close();
  int screenNumber = 0;
  mConnection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(mConnection) != 0) {
    xcb_disconnect(mConnection);
    mConnection = nullptr;
    error = "Cannot open the X display";
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i)
    xcb_screen_next(&it);
  if (it.rem <= 0) {
    close();
    error = "Cannot open the X display (no such screen)";
    return false;
  }
  const xcb_screen_t* screen = it.data;
  mWindow = xcb_generate_id(mConnection);
  const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, uint16_t(width),
                    uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      uint32_t(title.size()), title.data());
  mProtocols = atom("WM_PROTOCOLS");
  mDeleteWindow = atom("WM_DELETE_WINDOW");
  if (mProtocols != 0 && mDeleteWindow != 0)
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, mProtocols, XCB_ATOM_ATOM, 32, 1,
                        &mDeleteWindow);
  xcb_map_window(mConnection, mWindow);
  // The window exists at the server before its id is handed out.
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
  if (xcb_connection_has_error(mConnection) != 0) {
    close();
    error = "The X connection broke";
    return false;
  }
  mClosed = false;
  mGone = false;
  return true;
}

tresult PLUGIN_API CEditHost::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    return mRunLoop.queryInterface(iid, obj);
  return CHostUnknown::queryInterface(iid, obj);
}

bool CEditHost::resizeWindow(const ViewRect& size) {
  if (size.getWidth() <= 0 || size.getHeight() <= 0 || size.getWidth() > 32767 || size.getHeight() > 32767)
    return false;
  if (mConnection != nullptr && mWindow != 0) {
    const uint32_t values[] = {uint32_t(size.getWidth()), uint32_t(size.getHeight())};
    xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(mConnection);
  }
  return true;
}

tresult PLUGIN_API CEditHost::resizeView(IPlugView* view, ViewRect* newSize) {
  if (view == nullptr || newSize == nullptr || !resizeWindow(*newSize))
    return kInvalidArgument;
  return view->onSize(newSize);
}

bool CEditHost::attach(IPlugView* view, std::string& error) {
  if (mConnection == nullptr || view == nullptr) {
    error = "no window to attach to";
    return false;
  }
  if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
    error = "the view does not take X11 windows";
    return false;
  }
  // Hosts size their window to the view first.
  ViewRect size;
  if (view->getSize(&size) == kResultTrue)
    resizeWindow(size);
  view->setFrame(this);
  mView = view;
  const tresult result =
      view->attached(reinterpret_cast<void*>(uintptr_t(mWindow)), kPlatformTypeX11EmbedWindowID);
  if (result != kResultOk && result != kResultTrue) {
    view->setFrame(nullptr);
    mView = nullptr;
    error = "the editor did not attach (result " + std::to_string(result) + ")";
    return false;
  }
  return true;
}

bool CEditHost::drainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->window == mWindow && message->type == mProtocols && message->data.data32[0] == mDeleteWindow)
        mClosed = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == mWindow)
        mGone = true;
    }
    std::free(event);
  }
  if (xcb_connection_has_error(mConnection) != 0)
    mGone = true;
  return !mClosed && !mGone;
}

bool CEditHost::run(double seconds) {
  if (mConnection == nullptr)
    return false;
  const uint64_t end = seconds > 0.0 ? CEditRunLoop::nowMs() + uint64_t(seconds * 1000.0) : 0;
  const int fd = xcb_get_file_descriptor(mConnection);
  while (drainEvents()) {
    int wait = 100;
    if (end != 0) {
      const uint64_t now = CEditRunLoop::nowMs();
      if (now >= end)
        break;
      wait = int(std::min<uint64_t>(end - now, 100));
    }
    xcb_flush(mConnection);
    mRunLoop.runOnce(wait, fd);
  }
  return mClosed;
}

void CEditHost::detach() {
  if (mView == nullptr)
    return;
  IPlugView* view = mView;
  mView = nullptr;
  view->removed();
  view->setFrame(nullptr);
}

void CEditHost::close() {
  if (mConnection == nullptr)
    return;
  if (mWindow != 0 && !mGone)
    xcb_destroy_window(mConnection, mWindow);
  xcb_flush(mConnection);
  xcb_disconnect(mConnection);
  mConnection = nullptr;
  mWindow = 0;
}

} // namespace orvload
