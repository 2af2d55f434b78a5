#include "UI/CWindowSink.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/AttrReaders.h"
#include "UI/CView.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

CViewRect toViewRect(const CIntRect& r) noexcept {
  return CViewRect{double(r.x), double(r.y), double(r.width), double(r.height)};
}

// Adds the window's origin in points to a number of the data.
void addOrigin(CAttrMap& data, const char* name, double origin) {
  data.entry(CString(name)).setReal(readEventReal(data, name, 0.0) + origin);
}

} // namespace

CWindowSink::~CWindowSink() = default;

CObject* CWindowSink::getRenderer() const {
  CObject* window = root->findObject(root->getAttrString("window"));
  return CWindowSharedData::isWindow(window) ? window : nullptr;
}

CWindowSharedData* CWindowSink::getSharedData() const {
  return dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
}

void CWindowSink::makeSectorMap(double scale, int32_t width, int32_t height) {
  sectorMap.destroy();
  sectorMap.scale = scale;
  sectorMap.sectorWidth = width;
  sectorMap.sectorHeight = height;
}

void CWindowSink::updateViewRect(CObject* view, const CIntRect& oldRect, const CIntRect& newRect) {
  if (auto* v = dynamic_cast<CView*>(view))
    sectorMap.updateViewRect(v, toViewRect(oldRect), toViewRect(newRect));
}

void CWindowSink::removeView(CObject* view, const CIntRect& rect) {
  if (auto* v = dynamic_cast<CView*>(view))
    sectorMap.removeView(v, toViewRect(rect));
}

void CWindowSink::dropView(CObject* view, const CIntRect& rect) {
  sectorMap.dropView(toViewRect(rect), dynamic_cast<CView*>(view));
}

const CSpriteBlit* CWindowSink::requestSprite(const CImageLayerData* layer, const CColor* color,
                                              bool ignoreColorOpacity, double opacity, double displayScale) {
  CWindowSharedData* shared = getSharedData();
  if (shared == nullptr)
    return nullptr;
  CWindowSharedData::CSpriteRequest* r = shared->takeRequest();
  shared->requestSprite(*r, layer, color, ignoreColorOpacity, opacity, displayScale);
  return r;
}

void CWindowSink::prepareSprites(int32_t maxThreads) {
  if (CWindowSharedData* shared = getSharedData())
    shared->prepareImages(maxThreads);
}

double CWindowSink::getClock() const {
  const CWindowSharedData* shared = getSharedData();
  return shared != nullptr ? shared->getTime() : 0.0;
}

bool CWindowSink::getPointer(double& x, double& y) const {
  const CWindowSharedData* shared = getSharedData();
  double ox = 0.0, oy = 0.0;
  if (shared == nullptr || !owner->getWindowOrigin(ox, oy)) {
    x = y = -1.0;
    return false;
  }
  const double e = root->getArea().getScale().pixelRatio;
  x = (shared->getHIDInfo().x - ox) * e;
  y = (shared->getHIDInfo().y - oy) * e;
  return true;
}

bool CWindowSink::showCursor(bool show) {
  // The shared data logs a show without a hide itself.
  if (CWindowSharedData* shared = getSharedData())
    shared->showCursor(show);
  return true;
}

void CWindowSink::addPointerHandler(CHIDInfoUpdateHandler* handler) {
  if (CWindowSharedData* shared = getSharedData())
    shared->getHIDInfo().addUpdateHandler(handler);
}

void CWindowSink::removePointerHandler(CHIDInfoUpdateHandler* handler) {
  if (CWindowSharedData* shared = getSharedData())
    shared->getHIDInfo().removeUpdateHandler(handler);
}

CError* CWindowSink::openPopup(CObject* opener, const CString& tag, const CAttrMap& params, CString& name) {
  name = CString();
  CWindowSharedData* shared = nullptr;
  if (CError* err = root->findObjectChecked(shared, CString("ui.window-shared-data")))
    return ORV_ERROR(err, root->getFullName());
  CAttrMap attributes(params);
  double ox = 0.0, oy = 0.0;
  if (owner->getWindowOrigin(ox, oy)) {
    addOrigin(attributes, "window-x", ox);
    addOrigin(attributes, "window-y", oy);
  }
  const CString from(opener != nullptr ? opener->getFullName() : root->getFullName());
  // A popup is its opener's child "popup" ("popup#1" beside another): an
  // empty name would leave an empty step in its full name, which no lookup
  // of its renderer or views can pass.
  if (CError* err = shared->openWindow(from, tag, CString("popup"), attributes, CString(), true))
    return ORV_ERROR(err, root->getFullName());
  return nullptr;
}

CError* CWindowSink::closePopup(const CString& name) {
  CObject* popup = name.isEmpty() ? nullptr : root->findObject(name);
  if (popup == nullptr)
    return nullptr;
  if (CError* err = popup->runEvent(CString("close-window")))
    return ORV_ERROR(err, root->getFullName());
  return nullptr;
}

CError* CWindowSink::runWindowEvent(const CString& event, CAttrMap& data) {
  CObject* renderer = getRenderer();
  if (renderer == nullptr)
    return nullptr;
  CError* err = nullptr;
  if (event == CString("move-mouse-cursor")) {
    CAttrMap moved(data);
    double ox = 0.0, oy = 0.0;
    owner->getWindowOrigin(ox, oy);
    addOrigin(moved, "x", ox);
    addOrigin(moved, "y", oy);
    err = renderer->runEvent(event, moved);
  } else {
    err = renderer->runEvent(event, data);
  }
  if (err != nullptr)
    return ORV_ERROR(err, root->getFullName());
  return nullptr;
}

bool CWindowSink::isWindowReady() const {
  double x = 0.0, y = 0.0;
  return owner->getWindowOrigin(x, y);
}

bool CWindowSink::getWindowOrigin(double& x, double& y) {
  return owner->refreshWindowOrigin(x, y);
}

} // namespace orv
