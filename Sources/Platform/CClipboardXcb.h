#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/CXcbDisplay.h"

namespace orv::plat {

// The clipboard as the X server's CLIPBOARD selection, on the display's
// connection (CClipboard's backend while that connection is open). A hidden
// InputOnly window owns the selection after a write and answers TARGETS,
// UTF8_STRING, STRING (Latin-1, other characters as "?") and
// "text/plain;charset=utf-8". A read gives our own text while we own the
// selection, else asks the owner for UTF8_STRING, then STRING, waiting at
// most kReadWaitNanos in all; an incremental (INCR) answer or one over
// kMaxReadBytes reads as nothing. Events that arrive during the wait reach
// the display's listeners afterwards. Main thread only.
class CClipboardXcb final : public CXcbDisplay::IListener {
public:
  static constexpr size_t kMaxReadBytes = 64 * 1024;
  static constexpr uint64_t kReadWaitNanos = 200'000'000;

  static CClipboardXcb& instance();

  // The clipboard's text, UTF-8 unless latin1 is set; false when there is
  // none or it cannot be read in time.
  bool readText(std::string& bytes, bool& latin1);
  // Takes the selection for UTF-8 text; false when it cannot be taken.
  bool writeText(const char* utf8, size_t size);

  void onXEvent(const xcb_generic_event_t& event) override;
  void onConnectionLost() override;

  // Whether our window owns CLIPBOARD (as far as the server told us).
  bool ownsSelection() const noexcept { return mOwner; }
  // The hidden window (0 before the first use on a connection).
  xcb_window_t window() const noexcept { return mWindow; }
  // The clock (CClock) at the start of the last read that asked another
  // client, and the deadline it waited on.
  uint64_t lastReadStart() const noexcept { return mReadStart; }
  uint64_t lastReadDeadline() const noexcept { return mReadDeadline; }
  // Tests on a loaded machine: a longer wait for owners that do answer
  // (0: kReadWaitNanos again).
  void setReadWait(uint64_t nanos) noexcept { mReadWait = nanos != 0 ? nanos : kReadWaitNanos; }

private:
  explicit CClipboardXcb(CXcbDisplay& display);
  ~CClipboardXcb() override;

  // The window and atoms on the open connection; false without one.
  bool prepare();
  void forget();
  xcb_atom_t intern(const char* name);
  void answer(const xcb_selection_request_event_t& request);
  // Asks the owner for target; the bytes when it answers in time.
  bool fetch(xcb_atom_t target, std::string& bytes, uint64_t deadline);
  static bool isOurNotify(const xcb_generic_event_t& event, void* context);

  CXcbDisplay& mDisplay;
  xcb_connection_t* mConnection = nullptr;
  int32_t mConnectionNumber = 0;
  xcb_window_t mWindow = 0;
  xcb_atom_t mClipboard = 0;
  xcb_atom_t mTargets = 0;
  xcb_atom_t mUtf8 = 0;
  xcb_atom_t mTextPlain = 0;
  xcb_atom_t mIncr = 0;
  xcb_atom_t mProperty = 0;
  std::string mText;
  bool mOwner = false;
  uint64_t mReadStart = 0;
  uint64_t mReadDeadline = 0;
  uint64_t mReadWait = kReadWaitNanos;
};

} // namespace orv::plat
