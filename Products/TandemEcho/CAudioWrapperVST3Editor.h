#pragma once

#include <cstdint>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include "UI/IHostWindow.h"

namespace orv {

class CObject;
class CWindowRenderer;

namespace vst {
class CAudioWrapperVST3;
}

// The editor view a VST3 host places in its X window. It draws nothing
// itself: attached builds a new interface root from "UserInterface.xml"
// (its main window's renderer, "ui.main-window.window-renderer", opens the
// editor's window inside the host's), removed destroys that root. Sizes
// are X pixels: the instance's editor size times the display's backing
// factor, taken at creation. The view takes the host frame's IRunLoop for
// the main loop while attached (before the data set loads, which makes
// timers) and gives it back in removed.
//
// With the display headless the view needs no X server: the host's parent
// is taken as a window id as it is and never asked of a server. With the X
// display the id is checked first (a window that does not exist fails the
// attach) and removed makes a round trip, so that the host finds no window
// of ours once removed returns. Main thread only.
class CAudioWrapperVST3Editor final : public Steinberg::Vst::EditorView,
                                      public Steinberg::IPlugViewContentScaleSupport {
public:
  using tresult = Steinberg::tresult;

  // What the interface root's "ParentWindow" points at while attached (as
  // IHostWindow*): the host's X window and its frame in X pixels; owned by
  // the view. The main window asks the host for a new size through it.
  struct CHostWindow final : public IHostWindow {
    uint64_t getHostWindowId() const noexcept override { return windowId; }
    // The frame's resizeView with the size in X pixels.
    bool requestHostResize(int32_t pixelWidth, int32_t pixelHeight) override;

    CAudioWrapperVST3Editor* view = nullptr;
    uint32_t windowId = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The window is a fake id (headless display).
    bool headless = false;
  };

  static constexpr const char* kDataSetName = "UserInterface.xml";
  // While attached, what the audio side left for the main thread is taken
  // up this often (the host may make no call of its own meanwhile).
  static constexpr uint64_t kTurnIntervalMs = 20;
  static constexpr const char* kRendererPath = "ui.main-window.window-renderer";

  // Makes instances' createView answer with this view.
  static void registerFactory() noexcept;
  // A new view of the instance with one reference.
  static Steinberg::IPlugView* create(vst::CAudioWrapperVST3& wrapper);

  // FUnknown
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return EditorView::addRef(); }
  Steinberg::uint32 PLUGIN_API release() override { return EditorView::release(); }

  // IPlugView
  // "X11EmbedWindowID" only.
  tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  // kResultFalse, leaving nothing behind, when already attached, for
  // another platform type, without the frame's run loop ("The host offers
  // no run loop"), for a parent that is no X window id (0, or wider than
  // 32 bits), without the X display, for a host window the server does
  // not know, or when the data set fails to load or lacks the main
  // window's renderer.
  tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  tresult PLUGIN_API removed() override;
  // kResultTrue always; the main window's renderer takes it as one wheel
  // step (onHostWheel), down for a negative distance.
  tresult PLUGIN_API onWheel(float distance) override;
  // Taken (kResultTrue) only while a window of this view holds the key
  // focus, else kResultFalse and the host keeps the key. A press goes to the
  // focus window's content as a key of the X keyboard does ("key-press",
  // folded by the window into the command codes); releases send nothing.
  tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
  // Stores the size (the instance keeps it in its own units) and, while
  // attached, gives the main window's child that size in pixels.
  tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  tresult PLUGIN_API canResize() override;
  // Raises the rectangle to the instance's minimum editor size in pixels;
  // kResultFalse (unchanged) when the product sets no minimum.
  tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport: refused; the scale is the stored one.
  tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  CObject* getInterfaceRoot() const noexcept { return interfaceRoot; }
  CWindowRenderer* getWindowRenderer() const noexcept { return windowRenderer; }
  const CHostWindow* getHostWindow() const noexcept { return interfaceRoot != nullptr ? &hostWindow : nullptr; }
  double getVisualScale() const noexcept { return visualScale; }
  double getBackingFactor() const noexcept { return backingFactor; }

  // Converts a host key (the SDK's virtual key code, else the character)
  // to the interface's key code: 0xE001 and up for the editing keys, the
  // character otherwise; 0 for a key with neither.
  static int32_t keyCodeOf(Steinberg::char16 key, Steinberg::int16 virtualKey) noexcept;
  // The SDK's modifier bits as the display's (plat::CDisplay::kMod*): Shift,
  // the command and the control key as Control, Alternate as Alt.
  static uint32_t modifiersOf(Steinberg::int16 modifiers) noexcept;

private:
  CAudioWrapperVST3Editor(vst::CAudioWrapperVST3& wrapper, const Steinberg::ViewRect& rect);
  ~CAudioWrapperVST3Editor() override;

  // The host's window checked with the X server (headless: taken as it is);
  // false, with the error logged, when it does not exist.
  bool readHostWindow(uintptr_t id);
  // Builds the interface root; false (nothing left) on failure.
  bool buildInterface();
  void destroyInterface();
  // The focus window when a window of this view holds the key focus.
  CObject* focusWindow() const;
  // onKeyDown and onKeyUp: the key to the focus window's content.
  Steinberg::tresult hostKey(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers, bool press);
  static void onTurnTimer(void* context, int64_t arg);

  vst::CAudioWrapperVST3& wrapper;
  // Not owned: the instance's root, which the interface's client connector
  // reaches through "BaseConnectorRootPtr".
  CObject* instanceRoot = nullptr;
  CObject* interfaceRoot = nullptr;
  CWindowRenderer* windowRenderer = nullptr;
  Steinberg::Linux::IRunLoop* runLoop = nullptr;
  int32_t turnTimer = 0;
  CHostWindow hostWindow;
  double visualScale = 1.0;
  double backingFactor = 1.0;
};

} // namespace orv
