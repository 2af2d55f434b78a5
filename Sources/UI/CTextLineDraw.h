#pragma once

#include <cstdint>

#include "Core/CPtrArray.h"
#include "UI/CTextRunDraw.h"

namespace orv {

class CSpriteBlit;

// One line of a text view inside its visible band, as prepareDraw left it:
// the line's slot top, its visible runs and the arrow of an item that
// opens a sub-list.
class CTextLineDraw {
public:
  // Grows with zeroed records, or releases the surplus from the end.
  void resizeRuns(int32_t count);

  // The slot top in wrapper coordinates.
  double top = 0.0;
  // A line with a rule is painted from its first visible run on, without
  // skipping runs left of the sector.
  bool drawAllRuns = false;
  CPtrArray<CTextRunDraw> runs;
  bool hasSubList = false;
  int32_t arrowX = 0;
  int32_t arrowY = 0;
  const CSpriteBlit* arrowImage = nullptr;
};

} // namespace orv
