#pragma once

#include <cstdint>

#include "Core/CStringArray.h"
#include "UI/CCaretPos.h"

namespace orv {

// A text as it was before an edit: the caret, how many lines preceded the
// caret's line and every paragraph's display text.
class CUndoState {
public:
  CCaretPos caret;
  int32_t lineNumber = -1;
  CStringArray texts;
};

} // namespace orv
