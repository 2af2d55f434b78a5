#pragma once

namespace orv {
class CImageLayerData;
} // namespace orv

namespace orv::tool {

// Crops a raw layer to the box of its visible pixels (alpha above 0; for an
// alpha-only layer its value): the offsets place the box in the layer's
// extent, and width + full width, height + full height stay the extent. A
// layer with nothing visible becomes 0 x 0, its extent kept the same way.
void trimLayer(CImageLayerData& layer);

// True when the layer lies within its extent: offsets at least 0, full
// sizes at least 0 (offset + size never past width + full width).
bool layerInsideExtent(const CImageLayerData& layer);

} // namespace orv::tool
