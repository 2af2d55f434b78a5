#include "UI/CWindowContent.h"

#include <algorithm>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "UI/CKeyFocus.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

// The live contents, for the key routing to another window. Main thread.
std::vector<CWindowContent*>& contents() {
  static std::vector<CWindowContent*> all;
  return all;
}

void setFlag(CAttrMap& data, const char* name, bool value) {
  data.entry(CString(name)).setInt(value ? 1 : 0);
}

void setModifiers(CAttrMap& data, uint32_t modifiers) {
  setFlag(data, "is-alt", (modifiers & plat::CDisplay::kModAlt) != 0);
  setFlag(data, "is-ctrl", (modifiers & plat::CDisplay::kModCtrl) != 0);
  setFlag(data, "is-shift", (modifiers & plat::CDisplay::kModShift) != 0);
}

void setPointer(CAttrMap& data, const plat::CMouseInput& input) {
  data.entry(CString("x")).setReal(input.x);
  data.entry(CString("y")).setReal(input.y);
  setFlag(data, "is-button-l", (input.buttons & plat::CDisplay::kButtonLeft) != 0);
  setFlag(data, "is-button-r", (input.buttons & plat::CDisplay::kButtonRight) != 0);
  setModifiers(data, input.modifiers);
}

} // namespace

CWindowContent::CWindowContent(CObject* window) noexcept : mWindow(window) {
  contents().push_back(this);
}

CWindowContent::~CWindowContent() {
  std::vector<CWindowContent*>& all = contents();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

CWindowContent* CWindowContent::ofWindow(const CObject* window) noexcept {
  if (window == nullptr)
    return nullptr;
  for (CWindowContent* content : contents())
    if (content->mWindow == window)
      return content;
  return nullptr;
}

void CWindowContent::run(const char* name, CAttrMap& data) {
  if (mWindow == nullptr)
    return;
  logAndRelease(mWindow->runEvent(CString(name), data));
}

void CWindowContent::run(const char* name) {
  if (mWindow == nullptr)
    return;
  logAndRelease(mWindow->runEvent(CString(name)));
}

void CWindowContent::onMouseInput(plat::CNativeWindow& window, const plat::CMouseInput& input) {
  (void)window;
  using EKind = plat::CMouseInput::EKind;
  CAttrMap data;
  switch (input.kind) {
  case EKind::Exit:
    run("mouse-exit");
    return;
  case EKind::Move:
    setPointer(data, input);
    run("mouse-move", data);
    return;
  case EKind::Press:
  case EKind::Release:
    break;
  }
  const bool down = input.kind == EKind::Press;
  int32_t button = 0;
  int32_t xbutton = 0;
  switch (input.button) {
  case 1:
    button = kButtonLeft;
    break;
  case 2:
    button = kButtonMiddle;
    break;
  case 3:
    button = kButtonRight;
    break;
  case 4:
  case 5:
    // The wheel: one step a press.
    if (!down)
      return;
    data.entry(CString("delta")).setInt(input.button == 4 ? 1 : -1);
    setPointer(data, input);
    run("mouse-wheel", data);
    return;
  case 8:
    button = 3;
    xbutton = 2;
    break;
  case 9:
    button = 4;
    xbutton = 1;
    break;
  default:
    // Sideways wheel and unknown buttons.
    return;
  }
  data.entry(CString("button")).setInt(button);
  setFlag(data, "is-button-down", down);
  // Even counts are double clicks (a count of 0 counts as even).
  setFlag(data, "is-double-click", input.clickCount % 2 == 0);
  setPointer(data, input);
  if (xbutton != 0) {
    data.entry(CString("xbutton")).setInt(xbutton);
    run("mouse-xbutton", data);
  } else {
    run("mouse-button", data);
  }
}

void CWindowContent::onKeyInput(plat::CNativeWindow& window, const plat::CKeyInput& input) {
  (void)window;
  handleKey(input);
}

bool CWindowContent::handleKey(const plat::CKeyInput& input) {
  return routeKey(input, 0);
}

bool CWindowContent::routeKey(const plat::CKeyInput& input, int32_t depth) {
  if (mWindow == nullptr)
    return false;
  CObject* holder = CKeyFocus::instance().getWindow();
  if (holder == nullptr)
    return false;
  if (holder != mWindow) {
    CWindowContent* other = ofWindow(holder);
    // A holder without content (not open) swallows the key; so does a
    // second hop, which only a focus change meanwhile could ask for.
    if (other != nullptr && depth == 0)
      other->routeKey(input, depth + 1);
    return true;
  }
  if (!input.press || input.code == 0)
    return true;
  CAttrMap data;
  setModifiers(data, input.modifiers);
  data.entry(CString("keycode")).setInt(int32_t(input.code));
  run("key-press", data);
  return true;
}

void CWindowContent::dropFiles(const std::vector<std::string>& paths, double x, double y) {
  CAttrMap data;
  for (size_t i = 0; i < paths.size(); ++i)
    data.entry(CString(std::to_string(i).c_str())).setText(CString(paths[i].c_str()));
  data.entry(CString("count")).setInt(int32_t(paths.size()));
  data.entry(CString("x")).setReal(x);
  data.entry(CString("y")).setReal(y);
  run("drop-files", data);
}

void CWindowContent::onExpose(plat::CNativeWindow& window, const plat::CDisplay::CFrame& area) {
  (void)window;
  CAttrMap data;
  data.entry(CString("x")).setReal(area.x);
  data.entry(CString("y")).setReal(area.y);
  data.entry(CString("width")).setReal(area.width);
  data.entry(CString("height")).setReal(area.height);
  run("paint", data);
}

void CWindowContent::onDestroyed(plat::CNativeWindow& window) {
  (void)window;
  if (!mNeedsClose)
    return;
  mNeedsClose = false;
  run("close-window");
}

void CWindowContent::onCloseRequest(plat::CNativeWindow& window) {
  (void)window;
  run("close-window");
}

void CWindowContent::onScaleChanged(plat::CNativeWindow& window, double backingFactor) {
  (void)window;
  (void)backingFactor;
  run("update-pixel-size");
}

void CWindowContent::onHostActivation(plat::CNativeWindow& window, bool active) {
  (void)window;
  if (mWindow == nullptr)
    return;
  auto* shared = dynamic_cast<CWindowSharedData*>(mWindow->findObject(CString("ui.window-shared-data")));
  CObject* popup = shared != nullptr ? shared->getPopupWindow() : nullptr;
  if (popup != nullptr)
    logAndRelease(popup->runEvent(CString(active ? "activate-window" : "deactivate-window")));
}

} // namespace orv
