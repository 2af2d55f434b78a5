#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CDisplay.h"

namespace orv::plat {

class CMainLoop;

// The display on the X server: the process's one xcb connection, opened on
// first use from $DISPLAY and watched by the main loop's descriptor watch.
// Events are drained after every watch call and every reply and handed to
// the listeners. A connection that breaks is reported once (one line, one
// error counted), its listeners are told and it is closed; the next use
// opens a new one. A display that cannot be opened is reported once until
// a connection succeeds. Main thread only: once the loop knows the main
// thread, a use from another thread is refused (reported once) and opens
// nothing.
class CXcbDisplay final : public CDisplay {
public:
  // Told of what the connection brings. Every call runs on the main thread
  // from inside the display; a listener may remove itself meanwhile.
  class IListener {
  public:
    virtual ~IListener() = default;
    // Every event and error the server sent, in order.
    virtual void onXEvent(const xcb_generic_event_t& event) { (void)event; }
    // The backing factor changed (Xft.dpi in the root's RESOURCE_MANAGER).
    virtual void onBackingFactorChanged(double factor) { (void)factor; }
    // The connection broke and was closed; windows made on it are gone.
    virtual void onConnectionLost() {}
  };

  static CXcbDisplay& instance();

  // CDisplay's modifier (kMod*) and button (kButton*) bits of an X event's
  // or pointer query's state mask.
  static uint32_t modifiersOf(uint16_t state) noexcept;
  static uint32_t buttonsOf(uint16_t state) noexcept;
  // The core protocol's name of an X error code ("BadWindow"); "X error"
  // for the codes of extensions.
  static const char* errorName(uint8_t code) noexcept;

  bool queryPointer(CPointerState& state) override;
  // The factor read when the connection opened and whenever the root's
  // RESOURCE_MANAGER changed since; 1 without a connection.
  double backingFactor() override;
  // RandR 1.5 monitors, else the root's geometry; the visible frame is the
  // monitor within _NET_WORKAREA (else the monitor).
  bool screens(std::vector<CScreen>& out) override;
  // Sets an invisible cursor on every cursor window, or None again.
  void hideCursor() override;
  void showCursor() override;
  bool isCursorHidden() const noexcept override { return mCursorHidden; }
  // xcb_warp_pointer to the point times the backing factor; MotionNotify
  // events whose full_sequence lies below the warp's request are dropped
  // from then on, so no motion from before the warp reads as travel.
  void warpPointer(double x, double y) override;
  // Motion events dropped as older than the last warp.
  int32_t droppedMotions() const noexcept { return mDroppedMotions; }
  // Defined with the X window (CNativeWindowXcb.cpp).
  std::unique_ptr<CNativeWindow> createEmbeddedWindow(uint64_t parentId, const CFrame& frame, INativeWindowSink* sink,
                                                      std::string& error) override;
  std::unique_ptr<CNativeWindow> createTopLevelWindow(const CWindowParams& params, INativeWindowSink* sink,
                                                      std::string& error) override;

  // The connection, opened when there is none; null when the display
  // cannot be opened.
  xcb_connection_t* connection();
  bool isConnected() const noexcept { return mConnection != nullptr; }
  // The root window and screen of the open connection (0 and null without).
  xcb_window_t root() const noexcept { return mRoot; }
  const xcb_screen_t* screen() const noexcept { return mScreen; }
  // Closes the connection (no report); the next use opens a new one.
  void close();

  // The atoms of count names into out, on the open connection: made when
  // create is set, else XCB_ATOM_NONE for a name the server does not know
  // (and for every name without a connection). The requests go out
  // together, in one round trip; an atom found stays known for the
  // connection's life and takes none. Events read meanwhile stay queued
  // (afterReply hands them out).
  void atoms(const char* const* names, size_t count, bool create, xcb_atom_t* out);
  xcb_atom_t atom(const char* name, bool create);

  // Call after every reply and every request whose failure matters: drains
  // the events already read, and closes and reports a broken connection.
  // False when the connection is gone.
  bool afterReply();
  // What the descriptor watch does: reads and drains the events.
  void drain();
  // Posts one afterReply to the main loop, unless one is still pending:
  // events that a wait read from the socket sit in xcb's queue, where the
  // descriptor watch does not see them.
  void drainSoon();
  // Whether the server offers MIT-SHM: asked once per connection, on first
  // use; false without a connection.
  bool hasShm();

  // Accepts the event a wait is for.
  using EventMatch = bool (*)(const xcb_generic_event_t& event, void* context);
  // Flushes, then reads events until match accepts one or the clock
  // (CClock) reaches deadlineNanos: that event (the caller frees it with
  // free) or null. Events read meanwhile reach the listeners afterwards, in
  // their order. Null at once without a connection.
  xcb_generic_event_t* waitForEvent(EventMatch match, void* context, uint64_t deadlineNanos);

  void addListener(IListener* listener);
  void removeListener(IListener* listener);
  // Windows that take the hidden cursor (the interface's windows).
  void addCursorWindow(xcb_window_t window);
  void removeCursorWindow(xcb_window_t window);

  // Connections opened, errors reported (lost connections and failed
  // opens), and the main loop's watch id of the open connection (0 without).
  int32_t connectionCount() const noexcept { return mConnections; }
  int32_t errorCount() const noexcept { return mErrors; }
  int32_t watchId() const noexcept { return mWatchId; }

private:
  explicit CXcbDisplay(CMainLoop& loop);
  ~CXcbDisplay() override;

  bool onMainThread();
  bool open();
  void lost();
  void dispatch(bool readSocket);
  // Hands one event to every listener still registered.
  void deliver(const xcb_generic_event_t& event);
  // A MotionNotify the server generated before the last warp.
  bool isStaleMotion(const xcb_generic_event_t& event) const noexcept;
  // Tells the listeners of a change when report is set.
  void readBackingFactor(bool report);
  void applyCursor(xcb_window_t window);
  // The atom of name known on this connection; XCB_ATOM_NONE when none is.
  xcb_atom_t knownAtom(const char* name) const noexcept;
  static void onReadable(void* context, int64_t fd);
  static void onDrainSoon(void* context, int64_t arg);

  CMainLoop& mLoop;
  xcb_connection_t* mConnection = nullptr;
  const xcb_screen_t* mScreen = nullptr;
  xcb_window_t mRoot = 0;
  xcb_cursor_t mBlankCursor = 0;
  double mBackingFactor = 1.0;
  std::vector<IListener*> mListeners;
  std::vector<xcb_window_t> mCursorWindows;
  std::vector<std::pair<std::string, xcb_atom_t>> mAtoms;
  int32_t mWatchId = 0;
  // The sequence number of the last warp request; valid with mWarped.
  uint32_t mWarpSequence = 0;
  int32_t mDroppedMotions = 0;
  bool mWarped = false;
  int32_t mConnections = 0;
  int32_t mErrors = 0;
  bool mOpenFailed = false;
  bool mOffThreadReported = false;
  bool mDraining = false;
  bool mResourcesChanged = false;
  bool mCursorHidden = false;
  // A drainSoon task is pending in the loop.
  bool mDrainPosted = false;
  // The MIT-SHM answer of the open connection, once asked.
  bool mShmAsked = false;
  bool mHasShm = false;
};

} // namespace orv::plat
