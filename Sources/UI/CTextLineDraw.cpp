#include "UI/CTextLineDraw.h"

namespace orv {

void CTextLineDraw::resizeRuns(int32_t count) {
  while (runs.count() > count)
    runs.removeAt(runs.count() - 1);
  while (runs.count() < count)
    runs.addNew();
}

} // namespace orv
