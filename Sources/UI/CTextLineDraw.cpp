#include "UI/CTextLineDraw.h"

namespace orv {

void CTextLineDraw::resizeRuns(int32_t count) {
  runs.setCount(count);
}

} // namespace orv
