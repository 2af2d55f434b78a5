#include "Platform/CClipboardXcb.h"

#include <cstdlib>
#include <cstring>

#include "Platform/CClock.h"

namespace orv::plat {
namespace {

constexpr const char* kTextPlain = "text/plain;charset=utf-8";

// UTF-8 as Latin-1: codes above 255 and broken sequences as "?".
std::string latin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = uint8_t(utf8[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (uint8_t(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      code = code << 6 | (uint8_t(utf8[i + k]) & 0x3F);
    out += code <= 0xFF ? char(code) : '?';
    i += length;
  }
  return out;
}

} // namespace

CClipboardXcb& CClipboardXcb::instance() {
  static CClipboardXcb clipboard(CXcbDisplay::instance());
  return clipboard;
}

CClipboardXcb::CClipboardXcb(CXcbDisplay& display) : mDisplay(display) {}

CClipboardXcb::~CClipboardXcb() { mDisplay.removeListener(this); }

void CClipboardXcb::forget() {
  mConnection = nullptr;
  mWindow = 0;
  mOwner = false;
  mText.clear();
}

void CClipboardXcb::onConnectionLost() { forget(); }

xcb_atom_t CClipboardXcb::intern(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

bool CClipboardXcb::prepare() {
  if (!mDisplay.isConnected())
    return false;
  xcb_connection_t* c = mDisplay.connection();
  if (c == nullptr)
    return false;
  // A new connection since the window was made: the window went with the old one.
  if (c != mConnection || mDisplay.connectionCount() != mConnectionNumber)
    forget();
  if (mWindow != 0)
    return true;
  mConnection = c;
  mConnectionNumber = mDisplay.connectionCount();
  mDisplay.addListener(this);
  mClipboard = intern("CLIPBOARD");
  mTargets = intern("TARGETS");
  mUtf8 = intern("UTF8_STRING");
  mTextPlain = intern(kTextPlain);
  mIncr = intern("INCR");
  mProperty = intern("ORV_CLIPBOARD");
  const xcb_screen_t* screen = mDisplay.screen();
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, 0, window, mDisplay.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen != nullptr ? screen->root_visual : XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_flush(c);
  if (!mDisplay.afterReply() || mClipboard == XCB_ATOM_NONE) {
    forget();
    return false;
  }
  mWindow = window;
  return true;
}

bool CClipboardXcb::writeText(const char* utf8, size_t size) {
  if (!prepare())
    return false;
  mText.assign(utf8, size);
  xcb_set_selection_owner(mConnection, mWindow, mClipboard, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(mConnection, xcb_get_selection_owner(mConnection, mClipboard), nullptr);
  mOwner = reply != nullptr && reply->owner == mWindow;
  std::free(reply);
  if (!mDisplay.afterReply())
    return false;
  if (!mOwner)
    mText.clear();
  return mOwner;
}

bool CClipboardXcb::readText(std::string& bytes, bool& latin1) {
  bytes.clear();
  if (!prepare())
    return false;
  if (mOwner) {
    bytes = mText;
    latin1 = false;
    return true;
  }
  mReadStart = CClock::nowNanos();
  mReadDeadline = mReadStart + mReadWait;
  if (fetch(mUtf8, bytes, mReadDeadline)) {
    latin1 = false;
    return true;
  }
  if (mConnection != nullptr && CClock::nowNanos() < mReadDeadline && fetch(XCB_ATOM_STRING, bytes, mReadDeadline)) {
    latin1 = true;
    return true;
  }
  bytes.clear();
  return false;
}

bool CClipboardXcb::isOurNotify(const xcb_generic_event_t& event, void* context) {
  const auto* self = static_cast<const CClipboardXcb*>(context);
  if ((event.response_type & 0x7F) != XCB_SELECTION_NOTIFY)
    return false;
  const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
  return notify.requestor == self->mWindow && notify.selection == self->mClipboard;
}

bool CClipboardXcb::fetch(xcb_atom_t target, std::string& bytes, uint64_t deadline) {
  xcb_delete_property(mConnection, mWindow, mProperty);
  xcb_convert_selection(mConnection, mWindow, mClipboard, target, mProperty, XCB_CURRENT_TIME);
  xcb_generic_event_t* event = mDisplay.waitForEvent(&isOurNotify, this, deadline);
  if (event == nullptr)
    return false;
  const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
  const bool converted = notify->property != XCB_NONE && notify->target == target;
  std::free(event);
  if (!converted || mConnection == nullptr)
    return false;
  // One unit more than the cap tells a longer text apart.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      mConnection,
      xcb_get_property(mConnection, 1, mWindow, mProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(kMaxReadBytes / 4 + 1)),
      nullptr);
  bool ok = false;
  if (reply != nullptr && reply->type != mIncr && reply->format == 8 && reply->bytes_after == 0) {
    const int length = xcb_get_property_value_length(reply);
    if (length >= 0 && size_t(length) <= kMaxReadBytes) {
      bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(length));
      ok = true;
    }
  }
  std::free(reply);
  if (!mDisplay.afterReply())
    return false;
  return ok;
}

void CClipboardXcb::answer(const xcb_selection_request_event_t& request) {
  const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
  // The longest property one request can carry, in bytes.
  const size_t maxBytes = size_t(xcb_get_maximum_request_length(mConnection)) * 4 - 64;
  bool answered = false;
  if (mOwner && request.owner == mWindow && request.selection == mClipboard) {
    if (request.target == mTargets) {
      const xcb_atom_t targets[] = {mTargets, mUtf8, XCB_ATOM_STRING, mTextPlain};
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 4,
                          targets);
      answered = true;
    } else if ((request.target == mUtf8 || request.target == mTextPlain) && mText.size() <= maxBytes) {
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          uint32_t(mText.size()), mText.data());
      answered = true;
    } else if (request.target == XCB_ATOM_STRING && mText.size() <= maxBytes) {
      const std::string text = latin1(mText);
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_STRING, 8,
                          uint32_t(text.size()), text.data());
      answered = true;
    }
  }
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = answered ? property : xcb_atom_t(XCB_NONE);
  xcb_send_event(mConnection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(mConnection);
}

void CClipboardXcb::onXEvent(const xcb_generic_event_t& event) {
  if (mWindow == 0 || mConnection != mDisplay.connection())
    return;
  switch (event.response_type & 0x7F) {
  case XCB_SELECTION_REQUEST:
    answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
    break;
  case XCB_SELECTION_CLEAR: {
    const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
    if (clear.owner == mWindow && clear.selection == mClipboard) {
      mOwner = false;
      mText.clear();
    }
    break;
  }
  default:
    break;
  }
}

} // namespace orv::plat
