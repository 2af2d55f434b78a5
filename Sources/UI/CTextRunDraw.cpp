#include "UI/CTextRunDraw.h"

namespace orv {

static_assert(CTextRunDraw::kMaxLayers == 8, "a run holds the sprites of up to eight layers");

} // namespace orv
