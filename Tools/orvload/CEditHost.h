#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "CEditRunLoop.h"
#include "CHostUnknown.h"
#include "pluginterfaces/gui/iplugview.h"

namespace orvload {

// The host side of an open editor in "orvload edit": a top-level X window
// on a connection of its own, the IPlugFrame the view is given (resizeView
// resizes the window, then calls the view's onSize) and the run loop that
// drives the plug-in's descriptors and timers. Main thread only.
class CEditHost final : public CHostUnknown<Steinberg::IPlugFrame> {
public:
  CEditHost() = default;
  ~CEditHost() override;
  CEditHost(const CEditHost&) = delete;
  CEditHost& operator=(const CEditHost&) = delete;

  // Connects to $DISPLAY and maps a window of width x height pixels
  // titled title; false with the reason.
  bool open(int width, int height, const std::string& title, std::string& error);
  // Gives the frame and the run loop to the view and attaches it to the
  // window (sized to the view first); false with the reason (the view is
  // given no frame then).
  bool attach(Steinberg::IPlugView* view, std::string& error);
  // Runs the loop until the window is closed or destroyed, the connection
  // breaks, or seconds pass (0: no limit). True when the user closed it.
  bool run(double seconds);
  // Removes the view and takes the frame back (nothing when not attached).
  void detach();
  // Destroys the window and disconnects.
  void close();

  xcb_window_t window() const noexcept { return mWindow; }
  // The window was destroyed or the connection broke (not by close).
  bool isGone() const noexcept { return mGone; }
  CEditRunLoop& runLoop() noexcept { return mRunLoop; }

  // IPlugFrame. A view that asks inside attached gets onSize inside the
  // same call.
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
  // Handles the events read so far; false once the window is gone.
  bool drainEvents();
  // Sizes the window to size; false (nothing done) for a size X cannot
  // take (1 to 32767 pixels each way).
  bool resizeWindow(const Steinberg::ViewRect& size);
  xcb_atom_t atom(const char* name);

  xcb_connection_t* mConnection = nullptr;
  xcb_window_t mWindow = 0;
  xcb_atom_t mProtocols = 0;
  xcb_atom_t mDeleteWindow = 0;
  Steinberg::IPlugView* mView = nullptr;
  CEditRunLoop mRunLoop;
  bool mClosed = false;
  bool mGone = false;
};

} // namespace orvload
