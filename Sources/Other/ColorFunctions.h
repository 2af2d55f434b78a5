#pragma once

#include <cstdint>

#include "Core/CString.h"

namespace orv {

// Colour helpers shared by the palette, the colour picker and the gradients.

// Red, green and blue (0..1) of a fully saturated hue; hue is clamped to
// 0..1, and 1 gives red again.
void hueToRgb(double hue, double& r, double& g, double& b) noexcept;

// The text read as a hexadecimal number ("ff8080" is 0xFF8080); -1 when the
// text is empty or not a hexadecimal number.
int32_t parseHexColor(const CString& text) noexcept;

} // namespace orv
