#include "UI/CRecordingViewSink.h"

#include <cstdio>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Other/CImageLayerData.h"
#include "UI/AttrReaders.h"

namespace orv {

namespace {

std::string narrow(const CString& s) {
  return std::string(CString::copyNarrow(s).narrowData(), size_t(s.length()));
}

} // namespace

std::string CRecordingViewSink::rectText(const CIntRect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}

std::string CRecordingViewSink::nameOf(CObject* view) {
  return view != nullptr ? narrow(view->getFullName()) : "(none)";
}

void CRecordingViewSink::makeSectorMap(double scale, int32_t width, int32_t height) {
  ++sectorMapsMade;
  sectorScale = scale;
  sectorWidth = width;
  sectorHeight = height;
}

void CRecordingViewSink::updateViewRect(CObject* view, const CIntRect& oldRect, const CIntRect& newRect) {
  calls.push_back("update " + nameOf(view) + " " + rectText(oldRect) + " -> " + rectText(newRect));
}

void CRecordingViewSink::removeView(CObject* view, const CIntRect& rect) {
  calls.push_back("remove " + nameOf(view) + " " + rectText(rect));
}

void CRecordingViewSink::dropView(CObject* view, const CIntRect& rect) {
  calls.push_back("drop " + nameOf(view) + " " + rectText(rect));
}

const CSpriteBlit* CRecordingViewSink::requestSprite(const CImageLayerData* layer, const CColor* color,
                                                     bool ignoreColorOpacity, double opacity, double displayScale) {
  sprites.emplace_back();
  const CImageLayerData* scaled = layer != nullptr ? layer->getScaled(displayScale) : nullptr;
  CSpriteBlit::prepare(sprites.back(), scaled, color, ignoreColorOpacity, opacity);
  return &sprites.back();
}

bool CRecordingViewSink::getPointer(double& x, double& y) const {
  x = isOpen ? pointerX : -1;
  y = isOpen ? pointerY : -1;
  return isOpen;
}

bool CRecordingViewSink::showCursor(bool show) {
  if (!show) {
    ++hides;
    return true;
  }
  if (hides == 0) {
    ++mismatches;
    return false;
  }
  --hides;
  return true;
}

void CRecordingViewSink::addPointerHandler(CHIDInfoUpdateHandler* handler) {
  pointerInput.addUpdateHandler(handler);
}

void CRecordingViewSink::removePointerHandler(CHIDInfoUpdateHandler* handler) {
  pointerInput.removeUpdateHandler(handler);
}

void CRecordingViewSink::movePointer(double x, double y, bool byProgram) {
  pointerX = x;
  pointerY = y;
  if (!byProgram)
    return;
  warps.push_back(numberText(x) + " " + numberText(y));
  pointerInput.notifyUpdateHandlers();
}

std::string CRecordingViewSink::numberText(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

CError* CRecordingViewSink::openPopup(CObject* opener, const CString& tag, const CAttrMap&, CString& name) {
  name = CString("popup-", tag);
  popups.push_back(nameOf(opener) + " " + narrow(tag));
  open.push_back(narrow(name));
  return nullptr;
}

CError* CRecordingViewSink::closePopup(const CString& name) {
  closed.push_back(narrow(name));
  return nullptr;
}

CError* CRecordingViewSink::runWindowEvent(const CString& event, CAttrMap& data) {
  std::string line = narrow(event);
  for (auto& entry : data) {
    CString text;
    entry.value.getText(text);
    line += ' ' + narrow(entry.key) + "=" + narrow(text);
  }
  windowEvents.push_back(line);
  if (event == CString("move-mouse-cursor")) {
    movePointer(readEventReal(data, "x", 0.0) * pixelRatio, readEventReal(data, "y", 0.0) * pixelRatio, true);
  } else if (event == CString("wrap-around-mouse-cursor")) {
    wrapPointer();
  }
  return nullptr;
}

void CRecordingViewSink::wrapPointer() {
  if (!(screenWidth > 0.0) || !(screenHeight > 0.0))
    return;
  const double edge = 70.0 * pixelRatio;
  double x = pointerX, y = pointerY;
  if (x < screenX + edge)
    x += screenWidth - 2 * edge;
  else if (x > screenX + screenWidth - edge)
    x -= screenWidth - 2 * edge;
  if (y < screenY + edge)
    y += screenHeight - 2 * edge;
  else if (y > screenY + screenHeight - edge)
    y -= screenHeight - 2 * edge;
  if (x != pointerX || y != pointerY)
    movePointer(x, y, true);
}

} // namespace orv
