#include "UI/CHIDInfo.h"

#include "Core/CAttrMap.h"
#include "Core/CString.h"
#include "Platform/CDisplay.h"
#include "UI/AttrReaders.h"
#include "UI/CHIDInfoUpdateHandler.h"

namespace orv {

namespace {

bool truthOf(CAttrMap& data, const char* name) {
  bool value = false;
  data.entry(CString(name)).getBool(value);
  return value;
}

} // namespace

void CHIDInfo::readSystem(bool readPosition, bool copyToDrag) {
  using plat::CDisplay;
  CDisplay::CPointerState state;
  if (!CDisplay::current().queryPointer(state))
    return;
  if (readPosition) {
    x = state.x;
    y = state.y;
  }
  alt = (state.modifiers & CDisplay::kModAlt) != 0;
  ctrl = (state.modifiers & CDisplay::kModCtrl) != 0;
  shift = (state.modifiers & CDisplay::kModShift) != 0;
  leftButton = (state.buttons & CDisplay::kButtonLeft) != 0;
  rightButton = (state.buttons & CDisplay::kButtonRight) != 0;
  if (readPosition && copyToDrag) {
    dragX = x;
    dragY = y;
  }
}

void CHIDInfo::readEvent(CAttrMap& data, bool positionOnly) {
  x = readEventReal(data, "x", 0.0);
  y = readEventReal(data, "y", 0.0);
  if (!positionOnly) {
    leftButton = truthOf(data, "is-button-l");
    rightButton = truthOf(data, "is-button-r");
    readModifiers(data);
  }
  dragX = x;
  dragY = y;
}

void CHIDInfo::readModifiers(CAttrMap& data) {
  alt = truthOf(data, "is-alt");
  ctrl = truthOf(data, "is-ctrl");
  shift = truthOf(data, "is-shift");
}

void CHIDInfo::addUpdateHandler(CHIDInfoUpdateHandler* handler) {
  if (handler != nullptr && updateHandlers.indexOf(handler) < 0)
    updateHandlers.add(handler);
}

void CHIDInfo::removeUpdateHandler(CHIDInfoUpdateHandler* handler) {
  const int32_t at = updateHandlers.indexOf(handler);
  if (at >= 0)
    updateHandlers.removeAt(at);
}

void CHIDInfo::notifyUpdateHandlers() {
  // A handler may leave (or make another leave) while it is told.
  const CArray<CHIDInfoUpdateHandler*, 8> listed(updateHandlers);
  for (CHIDInfoUpdateHandler* handler : listed)
    if (updateHandlers.indexOf(handler) >= 0)
      handler->updateHIDInfo();
}

} // namespace orv
