#pragma once

#include <cstdint>

#include "Core/CArray.h"

namespace orv {

class CAttrMap;
class CHIDInfoUpdateHandler;

// The input state of one interface, held by its window shared data: the
// pointer's last known position (global screen points, top-left origin, y
// downwards), the buttons, the three modifiers, the position drag trackers
// measure from, the trackers to tell of program moves and the cursor hide
// balance. The window's event handlers refresh it before they route an
// event; controls read the fields directly. Main thread only.
class CHIDInfo {
public:
  // Hides minus shows; the shared data keeps it and the hidden flag.
  int32_t cursorHideCount = 0;
  bool alt = false;
  bool ctrl = false;
  bool cursorHidden = false;
  bool leftButton = false;
  bool rightButton = false;
  bool shift = false;
  double x = 0.0;
  double y = 0.0;
  double dragX = 0.0;
  double dragY = 0.0;
  // Not owned; in the order they registered.
  CArray<CHIDInfoUpdateHandler*, 8> updateHandlers;

  // Buttons and modifiers from the display (plat::CDisplay); with
  // readPosition the pointer's position too, and with copyToDrag as well
  // that position as the drag position. A display that cannot be read
  // changes nothing.
  void readSystem(bool readPosition, bool copyToDrag);
  // "x", "y" (0 when missing or not a number) into the position and the
  // drag position; unless positionOnly also "is-button-l", "is-button-r"
  // and the modifiers (false when missing or not a truth value).
  void readEvent(CAttrMap& data, bool positionOnly);
  // "is-alt", "is-ctrl", "is-shift"; a missing one is added to data empty.
  void readModifiers(CAttrMap& data);

  // Adds the handler unless it is listed; removes it when listed.
  void addUpdateHandler(CHIDInfoUpdateHandler* handler);
  void removeUpdateHandler(CHIDInfoUpdateHandler* handler);
  // Tells every handler, in list order, that the program moved the pointer.
  void notifyUpdateHandlers();
};

} // namespace orv
