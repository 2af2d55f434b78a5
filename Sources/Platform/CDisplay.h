#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::plat {

class CNativeWindow;
class INativeWindowSink;

// The desktop the editor's windows live on: the pointer, the modifier keys,
// the backing factor (device pixels per point), the screens and the cursor.
// Positions are global screen points, top-left origin: X pixels divided by
// the backing factor. Two backends: the X server's (CXcbDisplay, one
// connection per process) and a headless one whose values tests set
// (CHeadlessDisplay, the default). It makes the native windows of its
// backend. Main thread only.
class CDisplay {
public:
  // Pointer buttons held, as bits of CPointerState::buttons.
  static constexpr uint32_t kButtonLeft = 1u << 0;
  static constexpr uint32_t kButtonRight = 1u << 1;
  static constexpr uint32_t kButtonMiddle = 1u << 2;
  // Modifier keys held, as bits of CPointerState::modifiers. Alt stands for
  // X's Mod1 and Mod4 alike.
  static constexpr uint32_t kModShift = 1u << 0;
  static constexpr uint32_t kModCtrl = 1u << 1;
  static constexpr uint32_t kModAlt = 1u << 2;

  // The backing factor's bounds and step.
  static constexpr double kMinBackingFactor = 1.0;
  static constexpr double kMaxBackingFactor = 3.0;
  static constexpr double kBackingFactorStep = 0.25;

  struct CPointerState {
    double x = 0.0; // global screen points
    double y = 0.0;
    uint32_t buttons = 0;
    uint32_t modifiers = 0;
  };

  // A rectangle in global screen points.
  struct CFrame {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool contains(double px, double py) const noexcept {
      return px >= x && py >= y && px < x + width && py < y + height;
    }
  };

  // A monitor: its whole frame and the part that windows may use (without
  // panels and docks).
  struct CScreen {
    CFrame frame;
    CFrame visible;
    bool isMain = false;
  };

  // The kinds of native window: the editor's child in the host's window,
  // and the top-level kinds of the interface's own windows.
  enum class EWindowKind : uint8_t {
    Embedded,
    // Override-redirect, raised when mapped, never takes the input focus.
    Popup,
    Helper,
    // Managed and transient for the opener's top-level.
    Modal,
    Utility,
  };

  // A top-level window to make.
  struct CWindowParams {
    EWindowKind kind = EWindowKind::Utility;
    // Screen points.
    CFrame frame;
    // WM_NAME of the managed kinds.
    std::string title;
    // The top-level the window belongs to (CNativeWindow::topLevelId of its
    // opener); 0 for none.
    uint64_t transientFor = 0;
  };

  virtual ~CDisplay() = default;

  // The editor's window: a child at (0, 0) of the host's window parentId,
  // frame.width x frame.height points (frame.x and .y are not used). Null
  // with the reason in error when it cannot be made (no display, a parent
  // that does not exist, an unsupported visual). The sink (not owned, may
  // be null) hears of its input until detachSink or its destruction.
  virtual std::unique_ptr<CNativeWindow> createEmbeddedWindow(uint64_t parentId, const CFrame& frame,
                                                              INativeWindowSink* sink, std::string& error) = 0;
  // A top-level window of params.kind (not Embedded), unmapped.
  virtual std::unique_ptr<CNativeWindow> createTopLevelWindow(const CWindowParams& params, INativeWindowSink* sink,
                                                              std::string& error) = 0;

  // The pointer's position and the buttons and modifiers held now. False
  // when the display cannot be read; the state is then left as it was.
  virtual bool queryPointer(CPointerState& state) = 0;
  // Device pixels per point (1 on a plain desktop, 2 on a doubled one).
  virtual double backingFactor() = 0;
  // Every screen, the main one flagged; false (and none) when unreadable.
  virtual bool screens(std::vector<CScreen>& out) = 0;
  // The cursor over the interface's windows: hidden or shown once per call.
  // Callers count nested hides themselves.
  virtual void hideCursor() = 0;
  virtual void showCursor() = 0;
  virtual bool isCursorHidden() const noexcept = 0;
  // Moves the pointer to the global point (screen points). Pointer motion
  // the backend read before the move arrives no more.
  virtual void warpPointer(double x, double y) = 0;

  // The screen whose frame holds the point, else the main one, else the
  // first; false when there is none.
  bool screenAt(double x, double y, CScreen& out);

  // The display in use: the one installed, else the headless one
  // (CHeadlessDisplay::instance(), whose source defines these two).
  static CDisplay& current() noexcept;
  // Not owned; null returns to the headless display.
  static void setCurrent(CDisplay* display) noexcept;

  // The backing factor of an X resource database (the root's
  // RESOURCE_MANAGER text): "Xft.dpi" / 96 rounded to a multiple of 0.25,
  // within 1 to 3; 1 when the entry is missing or no positive number.
  static double backingFactorFromResources(const char* text, size_t size) noexcept;
};

} // namespace orv::plat
