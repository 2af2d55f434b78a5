#include "TandemEcho/CAudioWrapperVST3Editor.h"

#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Audio/VST/CAudioWrapperVST3.h"
#include "Core/CApplication.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CSystem.h"
#include "Platform/CDisplay.h"
#include "Platform/CKeyInput.h"
#include "Platform/CMainLoop.h"
#include "Platform/CRunLoopBackend.h"
#include "Platform/CXcbDisplay.h"
#include "Platform/CXcbReply.h"
#include "UI/CKeyFocus.h"
#include "UI/CWindowContent.h"
#include "UI/CWindowRenderer.h"

namespace orv {

using namespace Steinberg;

namespace {

// The SDK's virtual key codes (pluginterfaces/base/keycodes.h, which the
// SDK subset lacks) and its modifier bits.
enum : int16 {
  kVKeyBack = 1,
  kVKeyTab = 2,
  kVKeyReturn = 4,
  kVKeyEscape = 6,
  kVKeyEnd = 9,
  kVKeyHome = 10,
  kVKeyLeft = 11,
  kVKeyUp = 12,
  kVKeyRight = 13,
  kVKeyDown = 14,
  kVKeyPageUp = 15,
  kVKeyPageDown = 16,
  kVKeyEnter = 19,
  kVKeyDelete = 22,
};
enum : int16 {
  kModShift = 1 << 0,
  kModAlternate = 1 << 1,
  kModCommand = 1 << 2,
  kModControl = 1 << 3,
};

// One host run loop at a time drives the main loop; every attached editor
// hands its frame's in.
plat::CRunLoopBackend& hostLoop() {
  static plat::CRunLoopBackend backend;
  return backend;
}

plat::CXcbDisplay* xDisplay() {
  return dynamic_cast<plat::CXcbDisplay*>(&plat::CDisplay::current());
}

} // namespace

void CAudioWrapperVST3Editor::registerFactory() noexcept {
  vst::CAudioWrapperVST3::setEditorFactory(&CAudioWrapperVST3Editor::create);
}

IPlugView* CAudioWrapperVST3Editor::create(vst::CAudioWrapperVST3& wrapper) {
  // The backing factor of the display the view will attach to; an X
  // display is opened for it (1 when it cannot be).
  double factor = plat::CDisplay::current().backingFactor();
  if (!std::isfinite(factor) || factor < plat::CDisplay::kMinBackingFactor)
    factor = plat::CDisplay::kMinBackingFactor;
  ViewRect rect(0, 0, CAttrValue::roundToInt(wrapper.getEditorWidth() * factor),
                CAttrValue::roundToInt(wrapper.getEditorHeight() * factor));
  auto* editor = new CAudioWrapperVST3Editor(wrapper, rect);
  editor->backingFactor = factor;
  return editor;
}

CAudioWrapperVST3Editor::CAudioWrapperVST3Editor(vst::CAudioWrapperVST3& wrapper, const ViewRect& rect)
    : EditorView(static_cast<Vst::EditController*>(&wrapper), const_cast<ViewRect*>(&rect)), wrapper(wrapper),
      instanceRoot(wrapper.getRootObject()), visualScale(CAudioWrapper::getUIScale()) {}

CAudioWrapperVST3Editor::~CAudioWrapperVST3Editor() {
  if (interfaceRoot != nullptr || runLoop != nullptr)
    removed();
}

tresult PLUGIN_API CAudioWrapperVST3Editor::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport::iid)) {
    addRef();
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
    return kResultOk;
  }
  return EditorView::queryInterface(iid, obj);
}

tresult PLUGIN_API CAudioWrapperVST3Editor::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CAudioWrapperVST3Editor::attached(void* parent, FIDString type) {
  if (interfaceRoot != nullptr || runLoop != nullptr || isPlatformTypeSupported(type) != kResultTrue)
    return kResultFalse;
  const uintptr_t id = reinterpret_cast<uintptr_t>(parent);
  if (id == 0 || id > 0xFFFFFFFFu) {
    char line[96];
    std::snprintf(line, sizeof line, "The host window 0x%llx is no X window id", static_cast<unsigned long long>(id));
    log(line);
    return kResultFalse;
  }
  // The run loop first: the data set makes timers while it loads.
  runLoop = hostLoop().attach(plugFrame);
  if (runLoop == nullptr) {
    log("The host offers no run loop");
    return kResultFalse;
  }
  if (!readHostWindow(id) || !buildInterface()) {
    hostLoop().detach(runLoop);
    runLoop = nullptr;
    return kResultFalse;
  }
  turnTimer = plat::CMainLoop::instance().addTimer(kTurnIntervalMs, &CAudioWrapperVST3Editor::onTurnTimer, this, 0);
  // The SDK records the parent.
  return EditorView::attached(parent, type);
}

bool CAudioWrapperVST3Editor::CHostWindow::requestHostResize(int32_t pixelWidth, int32_t pixelHeight) {
  if (view == nullptr || view->plugFrame == nullptr)
    return false;
  ViewRect size(0, 0, pixelWidth, pixelHeight);
  return view->plugFrame->resizeView(view, &size) == kResultTrue;
}

bool CAudioWrapperVST3Editor::readHostWindow(uintptr_t id) {
  hostWindow = CHostWindow{};
  hostWindow.view = this;
  hostWindow.windowId = uint32_t(id);
  plat::CXcbDisplay* x = xDisplay();
  if (x == nullptr) {
    hostWindow.headless = true;
    hostWindow.width = rect.getWidth();
    hostWindow.height = rect.getHeight();
    return true;
  }
  const int32_t errorsBefore = x->errorCount();
  xcb_connection_t* c = x->connection();
  if (c == nullptr) {
    // The display reports a failed open once; every failed attach says so.
    if (x->errorCount() == errorsBefore)
      log("Cannot open the X display");
    return false;
  }
  // A window the server does not know answers BadWindow here. Both
  // requests go out before either reply is read: one round trip.
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, xcb_window_t(id));
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, xcb_drawable_t(id));
  xcb_generic_error_t* attributesFailure = nullptr;
  xcb_generic_error_t* geometryFailure = nullptr;
  const plat::CXcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, attributesCookie, &attributesFailure));
  const plat::CXcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, geometryCookie, &geometryFailure));
  const plat::CXcbReply<xcb_generic_error_t> attributesError(attributesFailure);
  const plat::CXcbReply<xcb_generic_error_t> geometryError(geometryFailure);
  // The attributes' answer decides; a geometry without them counts for nothing.
  const xcb_generic_error_t* error = attributes ? geometryFailure : attributesFailure;
  const bool alive = x->afterReply();
  if (!attributes || !geometry || !alive) {
    char line[128];
    if (error != nullptr)
      std::snprintf(line, sizeof line, "X error %u (%s) for the host window 0x%x", unsigned(error->error_code),
                    plat::CXcbDisplay::errorName(error->error_code), unsigned(id));
    else
      std::snprintf(line, sizeof line, "The X server gave no answer for the host window 0x%x", unsigned(id));
    log(line);
    return false;
  }
  hostWindow.x = geometry->x;
  hostWindow.y = geometry->y;
  hostWindow.width = geometry->width;
  hostWindow.height = geometry->height;
  return true;
}

bool CAudioWrapperVST3Editor::buildInterface() {
  CApplication* application = CApplication::get();
  CObject* root = nullptr;
  CError* error = application != nullptr
                      ? application->initRootObject(root, CString())
                      : ORV_ERROR(nullptr, CString(),
                                  "@orvstr_CAudioWrapperVST3Editor_attached_NoApp No application is running.");
  if (error != nullptr) {
    CSystem::showErrorMessage(ORV_ERROR(error, CString("Application Message")));
    return false;
  }
  interfaceRoot = root;
  // An attribute that cannot be set is logged; the editor opens all the same.
  logAndRelease(root->setAttrInt(CString("IsVST3"), 1, true));
  logAndRelease(root->setAttrPtr(CString("BaseConnectorRootPtr"), instanceRoot, true));
  logAndRelease(root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&hostWindow), true));
  logAndRelease(root->setAttrDouble(CString("VisualScale"), visualScale, true));
  logAndRelease(root->setAttrString(CString("plugin-tech"), CString("VST3 PlugIn Technology by Steinberg"), true));
  if (CError* loadError = root->loadXMLData(CString(kDataSetName), false)) {
    CSystem::showErrorMessage(ORV_ERROR(loadError, CString("Application Message")));
    destroyInterface();
    return false;
  }
  windowRenderer = dynamic_cast<CWindowRenderer*>(root->findObject(CString(kRendererPath)));
  if (windowRenderer == nullptr) {
    destroyInterface();
    return false;
  }
  return true;
}

void CAudioWrapperVST3Editor::destroyInterface() {
  CObject* root = interfaceRoot;
  interfaceRoot = nullptr;
  windowRenderer = nullptr;
  if (root != nullptr)
    root->destroy();
}

void CAudioWrapperVST3Editor::onTurnTimer(void*, int64_t) {
  plat::CMainLoop::instance().runTurns();
}

tresult PLUGIN_API CAudioWrapperVST3Editor::removed() {
  const bool wasAttached = interfaceRoot != nullptr;
  if (turnTimer != 0) {
    plat::CMainLoop::instance().removeTimer(turnTimer);
    turnTimer = 0;
  }
  destroyInterface();
  // Our windows are gone at the server before the host destroys its own.
  if (wasAttached && !hostWindow.headless) {
    if (plat::CXcbDisplay* x = xDisplay()) {
      if (x->isConnected()) {
        xcb_connection_t* c = x->connection();
        const plat::CXcbReply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        x->afterReply();
      }
    }
  }
  hostWindow = CHostWindow{};
  if (runLoop != nullptr) {
    hostLoop().detach(runLoop);
    runLoop = nullptr;
  }
  return wasAttached ? EditorView::removed() : kResultOk;
}

tresult PLUGIN_API CAudioWrapperVST3Editor::onWheel(float distance) {
  // One step whatever the distance; 0 counts as up.
  if (windowRenderer != nullptr)
    windowRenderer->onHostWheel(distance < 0.0f);
  return kResultTrue;
}

CObject* CAudioWrapperVST3Editor::focusWindow() const {
  if (interfaceRoot == nullptr)
    return nullptr;
  CObject* window = CKeyFocus::instance().getWindow();
  return window != nullptr && window->getRoot() == interfaceRoot ? window : nullptr;
}

int32_t CAudioWrapperVST3Editor::keyCodeOf(char16 key, int16 virtualKey) noexcept {
  using Key = plat::CKeyInput;
  switch (virtualKey) {
  case kVKeyEscape:
    return int32_t(Key::kEscape);
  case kVKeyDelete:
    return int32_t(Key::kDelete);
  case kVKeyBack:
    return int32_t(Key::kBackspace);
  case kVKeyTab:
    return int32_t(Key::kTab);
  case kVKeyReturn:
  case kVKeyEnter:
    return int32_t(Key::kReturn);
  case kVKeyHome:
    return int32_t(Key::kHome);
  case kVKeyEnd:
    return int32_t(Key::kEnd);
  case kVKeyPageUp:
    return int32_t(Key::kPageUp);
  case kVKeyPageDown:
    return int32_t(Key::kPageDown);
  case kVKeyLeft:
    return int32_t(Key::kLeft);
  case kVKeyRight:
    return int32_t(Key::kRight);
  case kVKeyUp:
    return int32_t(Key::kUp);
  case kVKeyDown:
    return int32_t(Key::kDown);
  default:
    break;
  }
  // Characters outside the surrogates only.
  if (key == 0 || (key >= 0xD800 && key <= 0xDFFF))
    return 0;
  return int32_t(key);
}

uint32_t CAudioWrapperVST3Editor::modifiersOf(int16 modifiers) noexcept {
  uint32_t out = 0;
  if ((modifiers & kModShift) != 0)
    out |= plat::CDisplay::kModShift;
  // Hosts on Linux send the Control key as the command key, as on Windows;
  // the Mac's control bit is taken alike.
  if ((modifiers & (kModCommand | kModControl)) != 0)
    out |= plat::CDisplay::kModCtrl;
  if ((modifiers & kModAlternate) != 0)
    out |= plat::CDisplay::kModAlt;
  return out;
}

tresult CAudioWrapperVST3Editor::hostKey(char16 key, int16 keyCode, int16 modifiers, bool press) {
  CObject* window = focusWindow();
  if (window == nullptr)
    return kResultFalse;
  plat::CKeyInput input;
  input.press = press;
  input.code = uint32_t(keyCodeOf(key, keyCode));
  input.modifiers = modifiersOf(modifiers);
  // The same way as the X keyboard's keys; a focus window that is not open
  // takes the key and does nothing with it.
  if (CWindowContent* content = CWindowContent::ofWindow(window))
    content->handleKey(input);
  return kResultTrue;
}

tresult PLUGIN_API CAudioWrapperVST3Editor::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  return hostKey(key, keyCode, modifiers, true);
}

tresult PLUGIN_API CAudioWrapperVST3Editor::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
  return hostKey(key, keyCode, modifiers, false);
}

tresult PLUGIN_API CAudioWrapperVST3Editor::onSize(ViewRect* newSize) {
  if (newSize == nullptr)
    return kInvalidArgument;
  // The instance keeps the size in its own units.
  wrapper.setEditorSize(CAttrValue::roundToInt(newSize->getWidth() / backingFactor),
                        CAttrValue::roundToInt(newSize->getHeight() / backingFactor));
  const tresult result = EditorView::onSize(newSize);
  if (interfaceRoot != nullptr) {
    hostWindow.width = newSize->getWidth();
    hostWindow.height = newSize->getHeight();
  }
  // The child fills the host's window, also when the host gave another
  // size than the one asked.
  if (windowRenderer != nullptr)
    windowRenderer->takeHostSize(newSize->getWidth(), newSize->getHeight());
  return result;
}

tresult PLUGIN_API CAudioWrapperVST3Editor::canResize() {
  return wrapper.isEditorResizable() ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CAudioWrapperVST3Editor::checkSizeConstraint(ViewRect* r) {
  int32_t minWidth = 0;
  int32_t minHeight = 0;
  if (r == nullptr || !wrapper.getMinEditorSize(minWidth, minHeight))
    return kResultFalse;
  minWidth = CAttrValue::roundToInt(minWidth * backingFactor);
  minHeight = CAttrValue::roundToInt(minHeight * backingFactor);
  if (r->right - r->left < minWidth)
    r->right = r->left + minWidth;
  if (r->bottom - r->top < minHeight)
    r->bottom = r->top + minHeight;
  return kResultOk;
}

tresult PLUGIN_API CAudioWrapperVST3Editor::setContentScaleFactor(ScaleFactor) {
  return kResultFalse;
}

} // namespace orv
