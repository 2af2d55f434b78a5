#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CTarget.h"
#include "UI/Controls/CPicture.h"

namespace orv {

class CCaption;
class CClassInfo;
class CError;
class CValueList;

// "ui:knob-labels": the scale a knob shows around itself, made by the knob
// from its "knob-labels-tag" with "bridge", "group-selector" and
// "knob-label-count". A picture (its background aligned as the knob's own
// image) with one caption from "label-tag" per title of its value list
// ".scale", on a circle of "label-radius" units around the knob's centre
// (the knob's "center-x" and "center-y"): from the lower left (-36 degrees)
// clockwise over the top to the lower right (216 degrees), a single title
// straight above. With "use-small-circles" only every third slot gets a
// caption and the background is not drawn. "values-changed" of the list
// (mapped to "scale-values-change") brings the captions in line with the
// titles; every area update places them again.
class CKnobLabels : public CPicture {
public:
  CKnobLabels() noexcept = default;
  ~CKnobLabels() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  [[nodiscard]] virtual CError* onScaleValuesChange();

  // Where slot i of n stands, in radians (window y down, 0 = left of the centre).
  static double angleOf(int32_t i, int32_t n) noexcept;
  // On the 1/128-pixel grid, halves away from zero.
  static double onGrid(double v) noexcept;

  int32_t getSlotCount() const noexcept { return slots.count(); }
  CCaption* getSlot(int32_t i) const noexcept { return slots[i]; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // Brings the captions in line with the titles when asked, then places them.
  [[nodiscard]] CError* layoutLabels();
  [[nodiscard]] CError* syncCaptions(const CValueList& list);

  bool rebuild = false;
  double centerX = 0.0;
  double centerY = 0.0;
  CArray<CCaption*> slots;
  double labelRadius = 0.0;
  CTarget<CValueList*> valueList;
  bool useSmallCircles = false;
};

} // namespace orv
