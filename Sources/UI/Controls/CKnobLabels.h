#pragma once

#include "UI/Controls/CPicture.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:knob-labels": the ring of value labels a knob shows around itself
// while hovered, made from the run-time template its "knob-labels-tag"
// names with "bridge", "group-selector" and "knob-label-count". So far a
// picture that knows whether it was asked to show its labels; the captions
// on the circle come later.
class CKnobLabels : public CPicture {
public:
  // Marks the ring ready (the state "show" is the knob's to set).
  [[nodiscard]] virtual CError* showLabels();
  [[nodiscard]] virtual CError* onScaleValuesChange();

  bool isReady() const noexcept { return ready; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  bool ready = false;
};

} // namespace orv
