#include "UI/Controls/CWinDrag.h"

#include <algorithm>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

// X11 window coordinates are signed 16-bit.
double clampToX(double v) noexcept {
  if (!(v == v))
    return 0.0;
  return std::clamp(v, -32768.0, 32767.0);
}

} // namespace

CObject* CWinDrag::create() {
  return CControlCreator<CWinDrag>::create();
}

CError* CWinDrag::init() {
  if (CError* err = CFrame::init())
    return ORV_ERROR(err, getFullName());
  CView* root = getRootView();
  if (root == nullptr)
    root = this;
  window.init(root, CString(), CString(), nullptr, CString("window"));
  window.isRequired = true;
  mayDrag = root->getAttrBool("is-window-draggable");
  return nullptr;
}

CObject* CWinDrag::findWindow() {
  CObject* found = window.get();
  window.isRequired = found != nullptr;
  return found;
}

bool CWinDrag::pointerPosition(double& x, double& y) const {
  const auto* shared = dynamic_cast<const CWindowSharedData*>(findObject(CString("ui.window-shared-data")));
  if (shared == nullptr)
    return false;
  x = shared->getHIDInfo().x;
  y = shared->getHIDInfo().y;
  return true;
}

CError* CWinDrag::onMousePress(CAttrMap& data) {
  if (CError* err = CFrame::onMousePress(data))
    return ORV_ERROR(err, getFullName());
  if (!mayDrag)
    return nullptr;
  CObject* renderer = findWindow();
  double x = 0.0, y = 0.0;
  if (renderer == nullptr || !pointerPosition(x, y))
    return nullptr;
  dragging = true;
  windowStartX = renderer->getAttrDouble("actual-x");
  windowStartY = renderer->getAttrDouble("actual-y");
  dragStartX = x;
  dragStartY = y;
  return nullptr;
}

CError* CWinDrag::onMouseMove(CAttrMap& data) {
  if (!dragging || !mayDrag)
    return nullptr;
  if (CError* err = CFrame::onMouseMove(data))
    return ORV_ERROR(err, getFullName());
  double x = 0.0, y = 0.0;
  CObject* renderer = findWindow();
  if (renderer == nullptr || !pointerPosition(x, y))
    return nullptr;
  if (CError* err = renderer->setAttrDouble(CString("x"), clampToX(windowStartX + x - dragStartX), false))
    return ORV_ERROR(err, getFullName());
  if (CError* err = renderer->setAttrDouble(CString("y"), clampToX(windowStartY + y - dragStartY), true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWinDrag::onMouseRelease(CAttrMap& data) {
  if (CError* err = CFrame::onMouseRelease(data))
    return ORV_ERROR(err, getFullName());
  if (!mayDrag)
    return nullptr;
  dragging = false;
  if (CObject* renderer = findWindow())
    if (CError* err = renderer->runEvent(CString("constrain-window")))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
