#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "UI/CLine.h"

namespace orv {

// One paragraph of a wrapped text (a row of a list): its texts and its lines.
class CParagraph {
public:
  // Palette colour names of the inline images, refilled by every re-wrap.
  CStringArray imageColorNames;
  // The sum of the line heights; the spacing above is not included.
  double height = 0.0;
  // The text was set with the prefix "[N/A]".
  bool unavailable = false;
  CPtrArray<CLine> lines;
  // Top of the paragraph's area, the spacing above its first line included.
  double startY = 0.0;
  // The text as laid out: without the prefix, cut to the maximum length.
  CString displayText;
  // The text exactly as last given.
  CString sourceText;
};

} // namespace orv
